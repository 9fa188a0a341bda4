/*
 * A sensor record whose fifteen properties are all optional texts, so each stays none when a reply
 * omits its key or sends null. Times, price and measure are kept as text like the rest, and
 * properties still none are left out of keyValues().
 */
#pragma once
// A sensor of a device.
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLSensor : public VLRecord<VLSensor> {
public:
    std::optional<std::string> ID;  // JSON key "id"
    std::optional<std::string> device_id;
    std::optional<std::string> user_id;
    std::optional<std::string> type;
    std::optional<std::string> title;
    std::optional<std::string> about;
    std::optional<std::string> tags;
    std::optional<std::string> unit_name;
    std::optional<std::string> unit_symbol;
    std::optional<std::string> update_time;
    std::optional<std::string> create_time;
    std::optional<std::string> s_icon;
    std::optional<std::string> s_position;
    std::optional<std::string> su_price;
    std::optional<std::string> su_measure;

    static const std::vector<VLRecordField<VLSensor>>& mappingFields();
};
