/*
 * Most properties are optional texts; article_type is an int and action a bool, so both stay 0 or
 * false unless a usable value is read.
 */
#pragma once
// An article.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLArticle : public VLRecord<VLArticle> {
public:
    std::optional<std::string> article_id;
    int article_type = 0;
    std::optional<std::string> article_title;
    std::optional<std::string> thumb_url;
    std::optional<std::string> detail_url;
    bool action = false;
    std::optional<std::string> thumb;
    std::optional<std::string> name;

    static const std::vector<VLRecordField<VLArticle>>& mappingFields();
};
