/*
 * A user record whose twenty-one properties are all optional texts, numeric-looking ones such as
 * user_type, user_level and is_developer included. A new record has every one of them none and
 * setKeyValues fills only keys that arrive non-null, so a record filled by hand for registration
 * puts only the properties it set into keyValues().
 */
#pragma once
// A user profile; the registration screen also fills one as a holder of its parameters.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLUser : public VLRecord<VLUser> {
public:
    std::optional<std::string> user_id;  // JSON key "id"
    std::optional<std::string> user_name;
    std::optional<std::string> user_nickname;
    std::optional<std::string> user_email;
    std::optional<std::string> avatar;
    std::optional<std::string> user_phone;
    std::optional<std::string> user_mobile;
    std::optional<std::string> user_address;
    std::optional<std::string> user_sex;
    std::optional<std::string> user_password;
    std::optional<std::string> user_operationcode;
    std::optional<std::string> user_type;
    std::optional<std::string> user_level;
    std::optional<std::string> latest_logintime;
    std::optional<std::string> create_time;
    std::optional<std::string> user_digit;
    std::optional<std::string> email_flag;
    std::optional<std::string> qq_openid;
    std::optional<std::string> is_developer;
    std::optional<std::string> source;
    std::optional<std::string> area_code;

    static const std::vector<VLRecordField<VLUser>>& mappingFields();
};
