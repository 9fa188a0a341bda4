// The recipe, article and product operations (VLAPI(Food)), row by row from their table, and the
// formats and page counts the family singles out.
#include "sdk/API/VLAPI+Food.h"
#include "sdk/Model/VLArticle.h"
#include "sdk/Model/VLFood.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Builds the table of recipe, article and product operations. Each row pairs a path, a token mode
// (None, WhenHeld or Placeholder), the arguments with their form keys, a reply shape and the VLAPI
// call. OperationRowTest's five checks run over every row, and row() fetches one row by name for
// the count test. The focused tests show the boolean action travelling as "0" or "1", and page
// counts read from numbers or texts, with a missing count taken as 0. They also show category
// lists handed on as raw JSON.
const Need R = Need::Required;
const Need O = Need::Optional;

// Builds a fresh vector on each call, so no row state is shared between tests.
std::vector<Row> foodRows() {
    return {
        Row{"recipe marquee",
            "/food/marquee",
            Mode::None,
            {},
            Reply::MemberRecords,
            [](const Given&, const Sink& s, VLErrorBlock f) {
                // Takes no arguments and sends no token; the records come from a member of the
                // reply.
                VLAPI::foodMarqueeSuccess(s.optionalRecords<VLFood>(), f);
            }},
        Row{"recipe list",
            "/food/list",
            Mode::WhenHeld,
            {text("pageSize", "page_size", O, "20"),
             integer("pageNumber", "page_number", R, 8589934592LL, "8589934592"), text("categoryID", "category_id", O),
             text("foodMenuName", "food_menu_name", O, "红烧肉"), text("deviceType", "device_type", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The list uses Mode::WhenHeld, and its page number is 2^33, so it must travel
                // whole. The counts come as rows and then start.
                VLAPI::foodListWithPageSize(g.text("pageSize"), g.integer("pageNumber"), g.text("categoryID"),
                                            g.text("foodMenuName"), g.text("deviceType"), s.paged2<VLFood>(), f);
            }}
            .withCounts({"rows", "start"}),
        Row{"recipe categories",
            "/food/category/list",
            Mode::None,
            {text("categoryID", "category_id", O), text("deviceType", "device_type", O)},
            Reply::Member,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The callback gets the "datas" member unchanged;
                // CategoriesAreHandedOnAsDictionaries checks this.
                VLAPI::foodCategoryListWithCategoryID(g.text("categoryID"), g.text("deviceType"), s.value(), f);
            }}
            .withMember("datas"),
        Row{"recipe detail",
            "/food/detail",
            Mode::Placeholder,
            {text("foodMenuID", "food_menu_id", R)},
            Reply::Record,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::foodDetailWithFoodMenuID(g.text("foodMenuID"), s.record<VLFood>(), f);
            }},
        Row{"cooking control",
            "/food/control",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", R), text("sensorType", "sensor_type", O),
             text("foodMenuID", "food_menu_id", R), text("foodMenuStepID", "food_menu_step_id", O),
             text("runTime", "run_time", O), boolean("action", "action", false)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The action is a boolean with a given value rather than a required or optional
                // argument, so it is always sent.
                VLAPI::foodControlWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("sensorType"),
                                               g.text("foodMenuID"), g.text("foodMenuStepID"), g.text("runTime"),
                                               g.boolean("action"), s.empty(), f);
            }},
        Row{"favourite",
            "/food/favorite",
            Mode::Placeholder,
            {text("foodMenuID", "food_menu_id", R), boolean("action", "action", true)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // This overload and the next share the path. One gives action true and the other
                // false, so the full-call check sees both values.
                VLAPI::foodFavoriteWithFoodMenuID(g.text("foodMenuID"), g.boolean("action"), s.empty(), f);
            }},
        Row{"favourite with a menu type",
            "/food/favorite",
            Mode::Placeholder,
            {text("foodMenuID", "food_menu_id", R), boolean("action", "action", false),
             text("menuType", "menu_type", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Adds the optional menu type to the same call.
                VLAPI::foodFavoriteWithFoodMenuID(g.text("foodMenuID"), g.boolean("action"), g.text("menuType"),
                                                  s.empty(), f);
            }},
        Row{"favourite recipes",
            "/food/favorite/list",
            Mode::Placeholder,
            {text("pageSize", "page_size", O, "10"), integer("pageNumber", "page_number", R, 2, "2"),
             text("categoryID", "category_id", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The single-count paged shape: only "rows" is handed on, even if "start" is
                // present.
                VLAPI::foodfavoriteListWithPageSize(g.text("pageSize"), g.integer("pageNumber"), g.text("categoryID"),
                                                    s.paged<VLFood>(), f);
            }}
            .withCounts({"rows"}),
        Row{"favourite recipes of a device type",
            "/food/favorite/list",
            Mode::Placeholder,
            {text("deviceType", "device_type", O), text("pageSize", "page_size", O, "10"),
             integer("pageNumber", "page_number", R, 1, "1"), text("categoryID", "category_id", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Same path as the row above, with an optional device type added.
                VLAPI::foodfavoriteListWithDeviceType(g.text("deviceType"), g.text("pageSize"), g.integer("pageNumber"),
                                                      g.text("categoryID"), s.paged<VLFood>(), f);
            }}
            .withCounts({"rows"}),
        Row{"recipe share",
            "/food/share",
            Mode::Placeholder,
            {text("foodMenuID", "food_menu_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::foodShareWithFoodMenuID(g.text("foodMenuID"), s.empty(), f);
            }},
        Row{"article marquee",
            "/food/article/marquee",
            Mode::None,
            {integer("articleType", "article_type", O, 3, "3")},
            Reply::MemberRecords,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // An optional integer narrowed to int for the call.
                VLAPI::foodArticleMarqueeWithArticleType(static_cast<int>(g.integer("articleType")),
                                                         s.optionalRecords<VLArticle>(), f);
            }},
        Row{"article list",
            "/food/article/list",
            Mode::WhenHeld,
            {integer("articleType", "article_type", O, 2, "2"), integer("pageSize", "page_size", O, 15, "15"),
             integer("pageNumber", "page_number", R, 4, "4")},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Here the page size is an int rather than a text. The counts come as rows and
                // then "pages".
                VLAPI::foodArticleListWithArticleType(static_cast<int>(g.integer("articleType")),
                                                      static_cast<int>(g.integer("pageSize")), g.integer("pageNumber"),
                                                      s.paged2<VLArticle>(), f);
            }}
            .withCounts({"rows", "pages"}),
        Row{"article share",
            "/food/article/share",
            Mode::Placeholder,
            {text("articleID", "article_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::foodArticleShareWithArticleID(g.text("articleID"), s.empty(), f);
            }},
        Row{"article favourite",
            "/food/article/favorite",
            Mode::Placeholder,
            {text("articleID", "article_id", R), boolean("action", "action", false)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::foodArticleFavoriteWithArticleID(g.text("articleID"), g.boolean("action"), s.empty(), f);
            }},
        Row{"favourite articles",
            "/food/article/favorite/list",
            Mode::Placeholder,
            {integer("pageSize", "page_size", O, 30, "30"), integer("pageNumber", "page_number", R, 1, "1")},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Same shape as the article list, but with a Placeholder token mode.
                VLAPI::foodArticleFavoriteListWithPageSize(static_cast<int>(g.integer("pageSize")),
                                                           g.integer("pageNumber"), s.paged2<VLArticle>(), f);
            }}
            .withCounts({"rows", "pages"}),
        Row{"products",
            "/food/product/list",
            Mode::None,
            {integer("pageSize", "page_size", O, 8, "8"), integer("pageNumber", "page_number", R, 6, "6")},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Products reuse the VLArticle record type and the rows-then-pages counts.
                VLAPI::foodProductListWithPageSize(static_cast<int>(g.integer("pageSize")), g.integer("pageNumber"),
                                                   s.paged2<VLArticle>(), f);
            }}
            .withCounts({"rows", "pages"}),
    };
}

// Adds a by-name lookup over a freshly built table.
class FoodOperationTest : public OperationRowTest {
protected:
    // An unknown name throws logic_error with that name, so a mistyped case fails loudly.
    Row row(const std::string& name) {
        for (auto& r : foodRows()) {
            if (r.name == name) return r;
        }
        throw std::logic_error(name);
    }
};

// Each of these five checks walks every row of foodRows().
TEST_F(FoodOperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(foodRows()); }
TEST_F(FoodOperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(foodRows()); }
TEST_F(FoodOperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(foodRows()); }
TEST_F(FoodOperationTest, WithoutAHeldToken) { checkWithoutToken(foodRows()); }
TEST_F(FoodOperationTest, PayloadsOfOtherShapes) { checkReplyShapes(foodRows()); }

// The action is a boolean that is never missing: NO travels as "0", YES as "1".
TEST_F(FoodOperationTest, TheActionTravelsAsOneOrZero) {
    holdToken();
    reply("/food/control", "0");
    reply("/food/article/favorite", "0");
    // Both values are sent in turn to confirm the mapping.
    for (bool action : {false, true}) {
        // Cleared each round so that at(0) is that round's request.
        server->clearRequests();
        bool done = false;
        VLAPI::foodControlWithDeviceID(
            std::string("D"), std::string("S"), std::nullopt, std::string("M"), std::nullopt, std::nullopt, action,
            [&] { done = true; }, nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
        auto sent = server->requests(api("/food/control")).at(0).form;
        EXPECT_EQ(sent.at("action"), action ? "1" : "0");
        // The sensor type passed as nullopt leaves its key out entirely.
        EXPECT_EQ(sent.count("sensor_type"), 0u);
    }
}

// Counts come as numbers, texts or not at all; the table's order is kept: "rows" before "start" in
// the recipe list, "rows" before "pages" in the article list.
TEST_F(FoodOperationTest, PageCountsFromANumberATextAndAMissingMember) {
    holdToken();
    const auto records = nlohmann::json::array({recordJSON("A1")});
    const std::vector<std::tuple<const char*, const char*, nlohmann::json, nlohmann::json>> cases = {
        {"recipe list", "numbers", {{"datas", records}, {"rows", 40}, {"start", 20}}, {{"A1"}, 40, 20}},
        {"recipe list", "texts", {{"datas", records}, {"rows", "40"}, {"start", "20"}}, {{"A1"}, 40, 20}},
        {"recipe list", "no start", {{"datas", records}, {"rows", 7}}, {{"A1"}, 7, 0}},
        {"recipe list", "no datas", {{"rows", 7}, {"start", 1}}, {nullptr, 7, 1}},
        {"article list",
         "text rows, number pages",
         {{"datas", records}, {"rows", "25"}, {"pages", 3}},
         {{"A1"}, 25, 3}},
        {"article list", "no pages", {{"datas", records}, {"rows", "25"}}, {{"A1"}, 25, 0}},
        {"favourite recipes", "rows only", {{"datas", records}, {"rows", "9"}, {"start", 4}}, {{"A1"}, 9}},
    };
    // Each case replies to its row's path and runs the row with no argument left out.
    for (const auto& [name, what, payload, expected] : cases) {
        auto r = row(name);
        reply(r.path, "0", payload);
        auto outcome = run(r, {});
        ASSERT_TRUE(outcome.got) << name << ", " << what;
        EXPECT_EQ(*outcome.got, expected) << name << ", " << what;
    }
}

TEST_F(FoodOperationTest, CategoriesAreHandedOnAsDictionaries) {
    holdToken();
    // The category name is not ASCII, so the value must come back unchanged.
    const nlohmann::json datas = {{{"category_id", "1"}, {"category_name", "汤"}}};
    reply("/food/category/list", "0", {{"datas", datas}});
    std::optional<nlohmann::json> got;
    VLAPI::foodCategoryListWithCategoryID(
        std::nullopt, std::nullopt, [&](const nlohmann::json& v) { got = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got.has_value(); }));
    // The "datas" value is handed on exactly as received, with no record decoding.
    EXPECT_EQ(*got, datas);
}

}  // namespace
