/*
 * Lists VLArticle's fields in one static table, which is built on the first call and then shared
 * by reference with every caller.
 */
#include "sdk/Model/VLArticle.h"

const std::vector<VLRecordField<VLArticle>>& VLArticle::mappingFields() {
    static const std::vector<VLRecordField<VLArticle>> fields = {
        VL_FIELD(VLArticle, article_id), VL_FIELD(VLArticle, article_type), VL_FIELD(VLArticle, article_title),
        VL_FIELD(VLArticle, thumb_url),  VL_FIELD(VLArticle, detail_url),   VL_FIELD(VLArticle, action),
        VL_FIELD(VLArticle, thumb),      VL_FIELD(VLArticle, name),
    };
    return fields;
}
