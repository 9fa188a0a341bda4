/*
 * Lists VLAction's fields in one static table, built on the first call and returned by reference
 * to every later caller.
 */
#include "sdk/Model/VLAction.h"

const std::vector<VLRecordField<VLAction>>& VLAction::mappingFields() {
    static const std::vector<VLRecordField<VLAction>> fields = {
        VL_FIELD(VLAction, action_id),   VL_FIELD(VLAction, action_code), VL_FIELD(VLAction, title),
        VL_FIELD(VLAction, action_desc), VL_FIELD(VLAction, command),     VL_FIELD(VLAction, allow_removal),
        VL_FIELD(VLAction, config),
    };
    return fields;
}
