/*
 * The JSON mapping table of a scene: its eight properties, each keyed by its own name, built once
 * on first call and then shared.
 */
#include "sdk/Model/VLScene.h"

const std::vector<VLRecordField<VLScene>>& VLScene::mappingFields() {
    static const std::vector<VLRecordField<VLScene>> fields = {
        VL_FIELD(VLScene, user_id),    VL_FIELD(VLScene, scene_id), VL_FIELD(VLScene, title),
        VL_FIELD(VLScene, scene_desc), VL_FIELD(VLScene, command),  VL_FIELD(VLScene, create_time),
        VL_FIELD(VLScene, room_id),    VL_FIELD(VLScene, status),
    };
    return fields;
}
