// The recipe, article and product operations of the cloud API.
#include "sdk/API/VLAPI+Food.h"

#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLArticle.h"
#include "sdk/Model/VLFood.h"

namespace VLAPI {

namespace {

// The format passed with integer parameters whose arguments are int (article type, page size); the
// long long page numbers go without one.
constexpr auto Int = VLIntegerFormat::Int;

// Builds the request shared by both favourite-recipe lists, which differ only in the device type:
// foodfavoriteListWithPageSize passes std::nullopt for it, so that list sends no device type of
// its own.
VLOperation favoriteList(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                         const VLText& categoryID) {
    // The token mode is Placeholder here, where the main recipe list uses PlaceholderWhenHeld;
    // only the page number is required.
    return {"/food/favorite/list",
            VLTokenMode::Placeholder,
            {VLRequiredInteger("page_number", pageNumber), VLOptional("page_size", pageSize),
             VLOptional("category_id", categoryID), VLOptional("device_type", deviceType)}};
}

// Builds the request shared by the article list, the favourite-article list and the product list,
// which differ in path, token mode and article type; the latter two always pass 0 for the type.
VLOperation articlePage(const char* path, VLTokenMode token, int articleType, int pageSize, long long pageNumber) {
    return {path,
            token,
            {VLRequiredInteger("page_number", pageNumber), VLOptionalInteger("article_type", articleType, Int),
             VLOptionalInteger("page_size", pageSize, Int)}};
}

}  // namespace

// Takes no parameters and no token; the records come from the reply's "datas" member, not from the
// whole reply as in the appliance marquee.
void foodMarqueeSuccess(VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure) {
    VLRun({"/food/marquee", VLTokenMode::None, {}}, VLMemberRecordsReply<VLFood>("datas", std::move(success)), failure);
}

void foodListWithPageSize(const VLText& pageSize, long long pageNumber, const VLText& categoryID,
                          const VLText& foodMenuName, const VLText& deviceType, VLPagedTwoCountBlock<VLFood> success,
                          VLErrorBlock failure) {
    // The counts reach success in the order named here, "rows" then "start"; the article pages
    // read "pages" in place of "start".
    VLRun({"/food/list",
           VLTokenMode::PlaceholderWhenHeld,
           {VLRequiredInteger("page_number", pageNumber), VLOptional("page_size", pageSize),
            VLOptional("category_id", categoryID), VLOptional("food_menu_name", foodMenuName),
            VLOptional("device_type", deviceType)}},
          VLPagedReply<VLFood>("rows", "start", std::move(success)), failure);
}

void foodCategoryListWithCategoryID(const VLText& categoryID, const VLText& deviceType, VLValueBlock success,
                                    VLErrorBlock failure) {
    VLRun({"/food/category/list",
           VLTokenMode::None,
           {VLOptional("category_id", categoryID), VLOptional("device_type", deviceType)}},
          VLMemberReply("datas", std::move(success)), failure);
}

// The whole reply becomes one VLFood record, with no member picked out as in the marquee and list
// operations.
void foodDetailWithFoodMenuID(const VLText& foodMenuID, VLRecordBlock<VLFood> success, VLErrorBlock failure) {
    VLRun({"/food/detail", VLTokenMode::Placeholder, {VLRequired("food_menu_id", foodMenuID)}},
          VLRecordReply<VLFood>(std::move(success)), failure);
}

void foodControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                             const VLText& foodMenuID, const VLText& foodMenuStepID, const VLText& runTime, bool action,
                             VLVoidBlock success, VLErrorBlock failure) {
    // The request order differs from the argument order: the three required IDs and the action
    // come first, then step ID, run time and sensor type, which may each be absent.
    VLRun(
        {"/food/control",
         VLTokenMode::Placeholder,
         {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("food_menu_id", foodMenuID),
          VLBoolean("action", action), VLOptional("food_menu_step_id", foodMenuStepID), VLOptional("run_time", runTime),
          VLOptional("sensor_type", sensorType)}},
        VLEmptyReply(std::move(success)), failure);
}

// Forwards with std::nullopt as the menu type, so the two overloads send the same request apart
// from that one optional member.
void foodFavoriteWithFoodMenuID(const VLText& foodMenuID, bool action, VLVoidBlock success, VLErrorBlock failure) {
    foodFavoriteWithFoodMenuID(foodMenuID, action, std::nullopt, std::move(success), std::move(failure));
}

void foodFavoriteWithFoodMenuID(const VLText& foodMenuID, bool action, const VLText& menuType, VLVoidBlock success,
                                VLErrorBlock failure) {
    VLRun({"/food/favorite",
           VLTokenMode::Placeholder,
           {VLRequired("food_menu_id", foodMenuID), VLBoolean("action", action), VLOptional("menu_type", menuType)}},
          VLEmptyReply(std::move(success)), failure);
}

void foodfavoriteListWithPageSize(const VLText& pageSize, long long pageNumber, const VLText& categoryID,
                                  VLPagedBlock<VLFood> success, VLErrorBlock failure) {
    // The device type is std::nullopt; the reply is read as a one-count page with "rows", unlike
    // the two-count recipe list.
    VLRun(favoriteList(std::nullopt, pageSize, pageNumber, categoryID),
          VLPagedReply<VLFood>("rows", std::move(success)), failure);
}

void foodfavoriteListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                    const VLText& categoryID, VLPagedBlock<VLFood> success, VLErrorBlock failure) {
    // The same request as the list above, with the caller's device type filled in.
    VLRun(favoriteList(deviceType, pageSize, pageNumber, categoryID), VLPagedReply<VLFood>("rows", std::move(success)),
          failure);
}

void foodShareWithFoodMenuID(const VLText& foodMenuID, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/food/share", VLTokenMode::Placeholder, {VLRequired("food_menu_id", foodMenuID)}},
          VLEmptyReply(std::move(success)), failure);
}

void foodArticleMarqueeWithArticleType(int articleType, VLOptionalRecordListBlock<VLArticle> success,
                                       VLErrorBlock failure) {
    // Carries no token, unlike the article list, which sends one while it is held.
    VLRun({"/food/article/marquee", VLTokenMode::None, {VLOptionalInteger("article_type", articleType, Int)}},
          VLMemberRecordsReply<VLArticle>("datas", std::move(success)), failure);
}

void foodArticleListWithArticleType(int articleType, int pageSize, long long pageNumber,
                                    VLPagedTwoCountBlock<VLArticle> success, VLErrorBlock failure) {
    // Example: article type 3, page size 20 and page number 1 send page_number 1, article_type 3
    // and page_size 20, and success receives the records with the "rows" and "pages" counts in
    // that order.
    VLRun(articlePage("/food/article/list", VLTokenMode::PlaceholderWhenHeld, articleType, pageSize, pageNumber),
          VLPagedReply<VLArticle>("rows", "pages", std::move(success)), failure);
}

void foodArticleShareWithArticleID(const VLText& articleID, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/food/article/share", VLTokenMode::Placeholder, {VLRequired("article_id", articleID)}},
          VLEmptyReply(std::move(success)), failure);
}

void foodArticleFavoriteWithArticleID(const VLText& articleID, bool action, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/food/article/favorite",
           VLTokenMode::Placeholder,
           {VLRequired("article_id", articleID), VLBoolean("action", action)}},
          VLEmptyReply(std::move(success)), failure);
}

void foodArticleFavoriteListWithPageSize(int pageSize, long long pageNumber, VLPagedTwoCountBlock<VLArticle> success,
                                         VLErrorBlock failure) {
    // The article type is fixed at 0 here, so callers cannot choose one; the token mode is
    // Placeholder, not the WhenHeld mode of the article list.
    VLRun(articlePage("/food/article/favorite/list", VLTokenMode::Placeholder, 0, pageSize, pageNumber),
          VLPagedReply<VLArticle>("rows", "pages", std::move(success)), failure);
}

void foodProductListWithPageSize(int pageSize, long long pageNumber, VLPagedTwoCountBlock<VLArticle> success,
                                 VLErrorBlock failure) {
    // The same page request as the articles, on the product path with article type 0 and token
    // mode None; the products arrive as VLArticle records.
    VLRun(articlePage("/food/product/list", VLTokenMode::None, 0, pageSize, pageNumber),
          VLPagedReply<VLArticle>("rows", "pages", std::move(success)), failure);
}

}  // namespace VLAPI
