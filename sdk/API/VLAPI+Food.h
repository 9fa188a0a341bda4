#pragma once
// Recipes (food menus), articles and products: the category VLAPI(Food). Pages hand their records
// (none when the reply holds no "datas" list) and their counts in the order each operation names,
// each count 0 when the reply lacks it. Reports as every VLAPI operation: a missing argument at
// once with code 40001 and nothing sent, everything else later on the main queue.
#include "sdk/API/VLAPI.h"

class VLArticle;
class VLFood;

namespace VLAPI {

// The recipes of the marquee: records from "datas".
void foodMarqueeSuccess(VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure);
// A page of recipes with "rows" and "start". The page number is required (0 is missing); "token"
// goes only while one is held.
void foodListWithPageSize(const VLText& pageSize, long long pageNumber, const VLText& categoryID,
                          const VLText& foodMenuName, const VLText& deviceType, VLPagedTwoCountBlock<VLFood> success,
                          VLErrorBlock failure);
// The "datas" member of the reply as it stands (dictionaries, not records).
void foodCategoryListWithCategoryID(const VLText& categoryID, const VLText& deviceType, VLValueBlock success,
                                    VLErrorBlock failure);
void foodDetailWithFoodMenuID(const VLText& foodMenuID, VLRecordBlock<VLFood> success, VLErrorBlock failure);
// `action` travels as "1" or "0".
void foodControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                             const VLText& foodMenuID, const VLText& foodMenuStepID, const VLText& runTime, bool action,
                             VLVoidBlock success, VLErrorBlock failure);
void foodFavoriteWithFoodMenuID(const VLText& foodMenuID, bool action, VLVoidBlock success, VLErrorBlock failure);
void foodFavoriteWithFoodMenuID(const VLText& foodMenuID, bool action, const VLText& menuType, VLVoidBlock success,
                                VLErrorBlock failure);
// A page of favourite recipes with "rows".
void foodfavoriteListWithPageSize(const VLText& pageSize, long long pageNumber, const VLText& categoryID,
                                  VLPagedBlock<VLFood> success, VLErrorBlock failure);
void foodfavoriteListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                    const VLText& categoryID, VLPagedBlock<VLFood> success, VLErrorBlock failure);
void foodShareWithFoodMenuID(const VLText& foodMenuID, VLVoidBlock success, VLErrorBlock failure);
// Records from "datas"; an article type of 0 is left out.
void foodArticleMarqueeWithArticleType(int articleType, VLOptionalRecordListBlock<VLArticle> success,
                                       VLErrorBlock failure);
// A page of articles with "rows" and "pages"; "token" goes only while one is held.
void foodArticleListWithArticleType(int articleType, int pageSize, long long pageNumber,
                                    VLPagedTwoCountBlock<VLArticle> success, VLErrorBlock failure);
void foodArticleShareWithArticleID(const VLText& articleID, VLVoidBlock success, VLErrorBlock failure);
void foodArticleFavoriteWithArticleID(const VLText& articleID, bool action, VLVoidBlock success, VLErrorBlock failure);
void foodArticleFavoriteListWithPageSize(int pageSize, long long pageNumber, VLPagedTwoCountBlock<VLArticle> success,
                                         VLErrorBlock failure);
// Products are articles; no token.
void foodProductListWithPageSize(int pageSize, long long pageNumber, VLPagedTwoCountBlock<VLArticle> success,
                                 VLErrorBlock failure);

}  // namespace VLAPI
