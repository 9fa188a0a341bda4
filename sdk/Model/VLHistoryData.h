/*
 * Holds one history entry as public optional texts plus a derived creation date. create_time_ is
 * private, and setCreate_time is the only way to change it; that call updates createDtae as well.
 */
#pragma once
// One entry of a device's data or message history.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Model/VLRecord.h"

class VLHistoryData : public VLRecord<VLHistoryData> {
public:
    using Date = VLJSONValue::Date;

    std::optional<std::string> device_id;
    std::optional<std::string> device_type;
    std::optional<std::string> device_model;
    std::optional<std::string> device_title;
    std::optional<std::string> sensor_id;
    std::optional<std::string> message_type;
    std::optional<std::string> content;
    // Stays nil until setCreate_time runs; after that it always holds a date.
    std::optional<Date> createDtae;
    std::optional<std::string> ID;
    std::optional<std::string> date;
    std::optional<std::string> data;
    std::optional<std::string> time_data;

    // Milliseconds since 1970 as text; setting it also sets createDtae.
    const std::optional<std::string>& create_time() const { return create_time_; }
    void setCreate_time(std::optional<std::string> create_time);

    static const std::vector<VLRecordField<VLHistoryData>>& mappingFields();

private:
    std::optional<std::string> create_time_;
};
