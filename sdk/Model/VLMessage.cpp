/*
 * The JSON mapping table of a push message: its eight properties, each keyed by its own name,
 * built once on first call and then shared.
 */
#include "sdk/Model/VLMessage.h"

const std::vector<VLRecordField<VLMessage>>& VLMessage::mappingFields() {
    static const std::vector<VLRecordField<VLMessage>> fields = {
        VL_FIELD(VLMessage, icon_url),  VL_FIELD(VLMessage, image_url),     VL_FIELD(VLMessage, link_url),
        VL_FIELD(VLMessage, msg_id),    VL_FIELD(VLMessage, push_describe), VL_FIELD(VLMessage, push_time),
        VL_FIELD(VLMessage, push_type), VL_FIELD(VLMessage, title),
    };
    return fields;
}
