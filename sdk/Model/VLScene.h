/*
 * A scene record: its texts stay none, create_time 0 and status false when a reply leaves their
 * keys out or sends null.
 */
#pragma once
// A smart-home scene.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLScene : public VLRecord<VLScene> {
public:
    std::optional<std::string> user_id;
    std::optional<std::string> scene_id;
    std::optional<std::string> title;
    std::optional<std::string> scene_desc;
    std::optional<std::string> command;
    long long create_time = 0;
    std::optional<std::string> room_id;
    bool status = false;

    static const std::vector<VLRecordField<VLScene>>& mappingFields();
};
