/*
 * The JSON mapping table of a sensor: fifteen properties, each keyed by its own name except ID,
 * which reads and writes the JSON key "id"; the table is built once on first call and then shared.
 */
#include "sdk/Model/VLSensor.h"

const std::vector<VLRecordField<VLSensor>>& VLSensor::mappingFields() {
    static const std::vector<VLRecordField<VLSensor>> fields = {
        VLField("id", &VLSensor::ID),    VL_FIELD(VLSensor, device_id),   VL_FIELD(VLSensor, user_id),
        VL_FIELD(VLSensor, type),        VL_FIELD(VLSensor, title),       VL_FIELD(VLSensor, about),
        VL_FIELD(VLSensor, tags),        VL_FIELD(VLSensor, unit_name),   VL_FIELD(VLSensor, unit_symbol),
        VL_FIELD(VLSensor, update_time), VL_FIELD(VLSensor, create_time), VL_FIELD(VLSensor, s_icon),
        VL_FIELD(VLSensor, s_position),  VL_FIELD(VLSensor, su_price),    VL_FIELD(VLSensor, su_measure),
    };
    return fields;
}
