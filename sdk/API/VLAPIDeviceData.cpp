// The device-data operations of the cloud API: series, the GPS fence, air quality and Bluetooth
// data.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLHistoryData.h"

namespace VLAPI {

// Five fields go through VLRequired, and page and timer identifier are optional. Success receives
// the raw payload.
void dataControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                             const VLText& dataType, const VLText& FType, const VLText& page, const VLText& timerID,
                             VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/data/control",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", sensorType),
            VLRequired("data_type", dataType), VLRequired("f_type", FType), VLOptional("page", page),
            VLOptional("timer_id", timerID)}},
          VLPayloadReply(std::move(success)), failure);
}

// Unlike dataHistoryWithDeviceID, the date is required here and there is no page field. Each reply
// record becomes a VLHistoryData.
void dataPowerWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                           const VLText& dataType, const VLText& date, VLRecordListBlock<VLHistoryData> success,
                           VLErrorBlock failure) {
    VLRun({"/data/power",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", sensorType),
            VLRequired("data_type", dataType), VLRequired("date", date)}},
          VLRecordListReply<VLHistoryData>(std::move(success)), failure);
}

// Page and date both go through VLOptional, so a request may carry only the device and sensor
// identifiers.
void dataHistoryWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& page, const VLText& date,
                             VLRecordListBlock<VLHistoryData> success, VLErrorBlock failure) {
    VLRun({"/data/history",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLOptional("page", page),
            VLOptional("date", date)}},
          VLRecordListReply<VLHistoryData>(std::move(success)), failure);
}

// All three identifying fields are required, and the fence reaches success as the raw payload.
void gpsFenceWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                          VLValueBlock success, VLErrorBlock failure) {
    VLRun(
        {"/gps/fence",
         VLTokenMode::Placeholder,
         {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", sensorType)}},
        VLPayloadReply(std::move(success)), failure);
}

// This is the only call in these files that uses VLTokenMode::PlaceholderWhenHeld. Both city code
// and ip go through VLOptional, so a request may carry neither field.
void weatherAirQualityWithCityID(const VLText& cityID, const VLText& ip, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/weather/air", VLTokenMode::PlaceholderWhenHeld, {VLOptional("city_code", cityID), VLOptional("ip", ip)}},
          VLPayloadReply(std::move(success)), failure);
}

void timerListWithDeviceID(const VLText&, const VLText&, const VLText&, VLValueBlock, VLErrorBlock) {}

// The data dictionary is sent as one JSON text field through VLRequiredJSONText. Unlike the other
// data calls, the sensor identifier and sensor type are optional here and placed after it.
void bluetoothUploadDataWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                                     const std::optional<nlohmann::json>& dataDictionary, VLVoidBlock success,
                                     VLErrorBlock failure) {
    VLRun({"/bluetooth/upload",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequiredJSONText("data", dataDictionary),
            VLOptional("sensor_id", sensorID), VLOptional("sensor_type", sensorType)}},
          VLEmptyReply(std::move(success)), failure);
}

}  // namespace VLAPI
