/*
 * Lists history-entry fields in one static table and keeps the creation date in step with its
 * millisecond text; the "create_time" entry goes through the getter and setter.
 */
#include "sdk/Model/VLHistoryData.h"

const std::vector<VLRecordField<VLHistoryData>>& VLHistoryData::mappingFields() {
    static const std::vector<VLRecordField<VLHistoryData>> fields = {
        VL_FIELD(VLHistoryData, device_id),
        VL_FIELD(VLHistoryData, device_type),
        VL_FIELD(VLHistoryData, device_model),
        VL_FIELD(VLHistoryData, device_title),
        VL_FIELD(VLHistoryData, sensor_id),
        VL_FIELD(VLHistoryData, message_type),
        VL_FIELD(VLHistoryData, content),
        VLField("create_time", &VLHistoryData::create_time, &VLHistoryData::setCreate_time),
        VL_FIELD(VLHistoryData, ID),
        VL_FIELD(VLHistoryData, date),
        VL_FIELD(VLHistoryData, data),
        VL_FIELD(VLHistoryData, time_data),
    };
    return fields;
}

// "1500ms" reads its leading 1500, which is 1.5 seconds after 1970; nil or a text with no leading
// number gives 1970 itself.
void VLHistoryData::setCreate_time(std::optional<std::string> create_time) {
    create_time_ = std::move(create_time);
    createDtae = VLJSONValue::dateFromMilliseconds(create_time_ ? VLJSONValue::leadingDouble(*create_time_) : 0.0);
}
