/*
 * The JSON mapping table of a user: twenty-one properties, each keyed by its own name except
 * user_id, which reads and writes the JSON key "id", so a reply's "user_id" key fills nothing. The
 * table is built once on first call and then shared.
 */
#include "sdk/Model/VLUser.h"

const std::vector<VLRecordField<VLUser>>& VLUser::mappingFields() {
    static const std::vector<VLRecordField<VLUser>> fields = {
        VLField("id", &VLUser::user_id),
        VL_FIELD(VLUser, user_name),
        VL_FIELD(VLUser, user_nickname),
        VL_FIELD(VLUser, user_email),
        VL_FIELD(VLUser, avatar),
        VL_FIELD(VLUser, user_phone),
        VL_FIELD(VLUser, user_mobile),
        VL_FIELD(VLUser, user_address),
        VL_FIELD(VLUser, user_sex),
        VL_FIELD(VLUser, user_password),
        VL_FIELD(VLUser, user_operationcode),
        VL_FIELD(VLUser, user_type),
        VL_FIELD(VLUser, user_level),
        VL_FIELD(VLUser, latest_logintime),
        VL_FIELD(VLUser, create_time),
        VL_FIELD(VLUser, user_digit),
        VL_FIELD(VLUser, email_flag),
        VL_FIELD(VLUser, qq_openid),
        VL_FIELD(VLUser, is_developer),
        VL_FIELD(VLUser, source),
        VL_FIELD(VLUser, area_code),
    };
    return fields;
}
