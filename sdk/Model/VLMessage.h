/*
 * A push message record: its six texts stay none, and msg_id and push_type stay 0, when a reply
 * leaves their keys out or sends null.
 */
#pragma once
// A push message of the message list.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLMessage : public VLRecord<VLMessage> {
public:
    std::optional<std::string> icon_url;
    std::optional<std::string> image_url;
    std::optional<std::string> link_url;
    long long msg_id = 0;
    std::optional<std::string> push_describe;
    std::optional<std::string> push_time;
    long long push_type = 0;
    std::optional<std::string> title;

    static const std::vector<VLRecordField<VLMessage>>& mappingFields();
};
