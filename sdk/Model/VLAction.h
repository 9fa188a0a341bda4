/*
 * Every property of an action is an optional text, so a JSON number or boolean is kept as its text
 * through VLJSONValue::text; true in allow_removal becomes "1".
 */
#pragma once
// A gateway action.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLAction : public VLRecord<VLAction> {
public:
    std::optional<std::string> action_id;
    std::optional<std::string> action_code;
    std::optional<std::string> title;
    std::optional<std::string> action_desc;
    std::optional<std::string> command;
    std::optional<std::string> allow_removal;
    std::optional<std::string> config;

    static const std::vector<VLRecordField<VLAction>>& mappingFields();
};
