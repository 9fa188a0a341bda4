/*
 * Holds a recipe as public properties: mostly optional texts, three lists of JSON values and a few
 * typed values. Counters such as favorite or cook are kept as text, while isFavorite is a bool and
 * device_type and menu_type are whole numbers.
 */
#pragma once
// A recipe; its steps, tools and materials stay JSON objects.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/Model/VLRecord.h"

class VLFood : public VLRecord<VLFood> {
public:
    // A value that is not an array leaves steps nil; an empty array gives an empty list, not nil.
    std::optional<std::vector<nlohmann::json>> steps;
    std::optional<std::string> food_menu_id;
    std::optional<std::string> food_menu_name;
    std::optional<std::string> category_id;
    std::optional<std::string> category_name;
    std::optional<std::string> producer;
    std::optional<std::string> img_url;
    std::optional<std::vector<nlohmann::json>> tool;
    std::optional<std::vector<nlohmann::json>> material;
    std::optional<std::string> Description;  // JSON key "description"
    std::optional<std::string> create_time;
    std::optional<std::string> company_id;
    std::optional<std::string> is_run;
    std::optional<std::string> run_command;
    std::optional<std::string> run_time;
    std::optional<std::string> share_url;
    std::optional<std::string> favorite;
    std::optional<std::string> share;
    std::optional<std::string> comment;
    std::optional<std::string> download;
    std::optional<std::string> cook;
    std::optional<std::string> agree;
    std::optional<std::string> disagree;
    std::optional<std::string> grade;
    // Held as long long; a text "12" and a number 12.7 both read 12 through VLJSONValue::int64.
    long long device_type = 0;
    bool isFavorite = false;
    // Read through VLJSONValue::int32, so a value beyond int's range is clamped to it.
    int menu_type = 0;
    std::optional<std::string> buy_url;
    std::optional<std::string> use_time;
    std::optional<std::string> ID;  // JSON key "id"
    std::optional<std::string> video_url;
    std::optional<std::string> kg_id;
    std::optional<std::string> kg_name;
    std::optional<std::string> content;
    std::optional<std::string> h_content;
    std::optional<std::string> isFlag;

    static const std::vector<VLRecordField<VLFood>>& mappingFields();
};
