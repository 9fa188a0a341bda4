/*
 * Holds one device record as public properties, almost all optional texts, plus the status text
 * s00 kept private behind a setter. setS00 keeps s00Array in step with that text whenever the text
 * is set. s00Array is still public and can also be assigned directly.
 */
#pragma once
// A device of the signed-in user, as the device operations return it.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/Model/VLRecord.h"

class VLDevice : public VLRecord<VLDevice> {
public:
    std::optional<std::string> ID;  // JSON key "id"
    std::optional<std::string> title;
    std::optional<std::string> about;
    std::optional<std::string> type;
    std::optional<std::string> image;
    // Read with VLJSONValue::int64, the reader its type selects: a fraction is cut and an
    // out-of-range value clamped. It stays 0 until set.
    long long mstype = 0;
    std::optional<std::string> product_id;
    // With VLJSONValue::boolean, "yes", "true" or a nonzero number make this true; anything else
    // gives false.
    bool online = false;
    std::optional<std::string> c_timestamp;
    std::optional<std::string> as_timestamp;
    std::optional<std::vector<std::string>> s00Array;
    bool timer = false;
    bool countdown = false;
    std::optional<std::string> user_id;
    std::optional<std::string> tags;
    std::optional<std::string> gps_name;
    std::optional<std::string> lat;
    std::optional<std::string> lon;
    std::optional<std::string> door_type;
    std::optional<std::string> public_type;
    std::optional<std::string> update_time;
    std::optional<std::string> create_time;
    std::optional<std::string> device_key;
    std::optional<std::string> company_id;
    std::optional<std::string> nline;
    std::optional<std::string> extend;
    std::optional<std::string> ip;
    std::optional<std::string> status;
    std::optional<std::string> deployment_status;
    std::optional<std::string> electric_quantity;
    std::optional<std::string> model;
    std::optional<std::string> hardware_version;
    std::optional<std::string> timestamp;
    std::optional<std::string> online_time;
    // Takes any JSON value as it is. It starts as JSON null, which VLJSONValue::put leaves out
    // when writing.
    nlohmann::json datas = nullptr;
    std::optional<std::string> device_id;
    std::optional<std::string> version_android;
    std::optional<std::string> version_ios;
    std::optional<std::string> name;
    std::optional<std::string> action_id;
    std::optional<std::string> action_code;
    std::optional<std::string> action_desc;
    std::optional<std::string> command;
    // Elements stay JSON values; a value that is not an array leaves the list nil.
    std::optional<std::vector<nlohmann::json>> list;
    std::optional<std::string> frequency;
    std::optional<std::string> type_code;
    std::optional<std::string> sub_type_code;
    std::optional<std::string> sub_device_id;
    std::optional<std::string> sub_name;
    std::optional<std::string> device_desc;
    std::optional<std::string> gateway_device_id;
    std::optional<std::string> dis_pwd_status;
    std::optional<std::string> merchant_id;

    // The status text; setting it also splits the fields after its first comma into s00Array.
    const std::optional<std::string>& s00() const { return s00_; }
    // Always stores the given text, even nil; s00Array changes only when the text holds a comma.
    void setS00(std::optional<std::string> s00);

    static const std::vector<VLRecordField<VLDevice>>& mappingFields();

private:
    std::optional<std::string> s00_;
};
