/*
 * Lists VLFood's fields in one static table, built on the first call and returned by reference
 * afterwards. Two entries name their key explicitly because the property name differs from it:
 * "description" for Description and "id" for ID.
 */
#include "sdk/Model/VLFood.h"

const std::vector<VLRecordField<VLFood>>& VLFood::mappingFields() {
    // Each key appears once in this table, so no two properties compete for the same JSON value.
    static const std::vector<VLRecordField<VLFood>> fields = {
        VL_FIELD(VLFood, steps),          VL_FIELD(VLFood, food_menu_id),
        VL_FIELD(VLFood, food_menu_name), VL_FIELD(VLFood, category_id),
        VL_FIELD(VLFood, category_name),  VL_FIELD(VLFood, producer),
        VL_FIELD(VLFood, img_url),        VL_FIELD(VLFood, tool),
        VL_FIELD(VLFood, material),       VLField("description", &VLFood::Description),
        VL_FIELD(VLFood, create_time),    VL_FIELD(VLFood, company_id),
        VL_FIELD(VLFood, is_run),         VL_FIELD(VLFood, run_command),
        VL_FIELD(VLFood, run_time),       VL_FIELD(VLFood, share_url),
        VL_FIELD(VLFood, favorite),       VL_FIELD(VLFood, share),
        VL_FIELD(VLFood, comment),        VL_FIELD(VLFood, download),
        VL_FIELD(VLFood, cook),           VL_FIELD(VLFood, agree),
        VL_FIELD(VLFood, disagree),       VL_FIELD(VLFood, grade),
        VL_FIELD(VLFood, device_type),    VL_FIELD(VLFood, isFavorite),
        VL_FIELD(VLFood, menu_type),      VL_FIELD(VLFood, buy_url),
        VL_FIELD(VLFood, use_time),       VLField("id", &VLFood::ID),
        VL_FIELD(VLFood, video_url),      VL_FIELD(VLFood, kg_id),
        VL_FIELD(VLFood, kg_name),        VL_FIELD(VLFood, content),
        VL_FIELD(VLFood, h_content),      VL_FIELD(VLFood, isFlag),
    };
    return fields;
}
