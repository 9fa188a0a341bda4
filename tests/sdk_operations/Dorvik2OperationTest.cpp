// The cooking-appliance operations of the second version and the menu uploads of both versions,
// row by row from their table, with what the table singles out: the reversed count order, the
// evaluation's texts, the special list's optional page, JSON texts and the 500-point square.
#include <cairo.h>

#include "platform/RunLoop.h"
#include "sdk/API/VLAPI+dorvik.h"
#include "sdk/Model/VLFood.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Builds one table row per operation of the second appliance version, plus the menu add, menu
// update and step-image uploads of both versions. Each row pairs a path, a token mode, the
// arguments with their form keys, a reply shape and a lambda that calls the VLAPI function with
// the Given values and a Sink callback. The five shared checks of OperationRowTest run over the
// whole table. row() fetches single rows by name for the focused tests. Those tests pin down the
// start-before-rows order, the special list's dropped page, key-value reading of "datas", the
// 500-point square image and JSON texts that cannot be written.
const Need R = Need::Required;
const Need O = Need::Optional;
// P marks rows built with Mode::Placeholder; rows that send no token spell Mode::None out in full.
const Mode P = Mode::Placeholder;

// The second entry has no "amount", and the names are not ASCII. The row passes kMaterial as the
// JSON argument and kMaterial.dump() as the expected form text, so the "material" key must carry
// exactly that dump.
const nlohmann::json kMaterial = nlohmann::json::array({{{"name", "鸡蛋"}, {"amount", "2"}}, {{"name", "盐"}}});
// The step text holds escaped quotes, so the expected form value keeps JSON escaping rather than
// the raw text.
const nlohmann::json kSteps = nlohmann::json::array({{{"step", 1}, {"text", "打\"散\""}}});

// Builds a fresh vector on each call. row() and every TEST_F rebuild it, so no row state carries
// from one use to the next.
std::vector<Row> dorvik2Rows() {
    return {
        Row{"own menus",
            "/dorvik2/mycustom_menu_list",
            P,
            {text("deviceType", "type", R), text("categoryID", "category_id", O), text("menuType", "menu_type", O),
             integer("pageNumber", "page_number", R, 8589934592LL, "8589934592"), text("pageSize", "page_size", O, "9"),
             text("MainControlType", "is_maincontrol", R, "1")},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // 8589934592 is 2^33, so any 32-bit conversion would change the expected text
                // "8589934592". withCounts lists "start" before "rows", which is the order the
                // paged callback hands them over, as TheSecondVersionCountsStartBeforeRows checks.
                VLAPI::dorvik2CustomMenuListWithDeviceType(
                    g.text("deviceType"), g.text("categoryID"), g.text("menuType"), g.integer("pageNumber"),
                    g.text("pageSize"), g.text("MainControlType"), s.paged2<VLFood>(), f);
            }}
            .withCounts({"start", "rows"}),
        Row{"main-control menus",
            "/dorvik2/main_control_list",
            P,
            {text("deviceType", "type", R), text("categoryID", "category_id", O), text("menuType", "menu_type", O),
             text("mainControlType", "is_maincontrol", O)},
            Reply::RecordsOrNil,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Only deviceType is required. Each of the three optional texts has its key
                // dropped in turn by the optional-argument check.
                VLAPI::dorvik2MainControlMenuListWithDeviceType(g.text("deviceType"), g.text("categoryID"),
                                                                g.text("menuType"), g.text("mainControlType"),
                                                                s.optionalRecords<VLFood>(), f);
            }},
        Row{"marquee",
            "/notoken/dorvik2/marquee_list",
            Mode::None,
            {text("deviceType", "device_type", O), text("marqueeType", "type", O),
             integer("pageNumber", "page_number", R, 1, "1")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Sent without a token to a /notoken path. Here deviceType travels as
                // "device_type" and marqueeType takes the "type" key.
                VLAPI::dorvik2MarqueeWithDeviceType(g.text("deviceType"), g.text("marqueeType"),
                                                    g.integer("pageNumber"), s.value(), f);
            }},
        Row{"advisory menus",
            "/notoken/dorvik2/advisorylist",
            Mode::None,
            {text("deviceType", "device_type", O), text("type", "type", O), text("activityType", "activity_type", O),
             integer("pageNumber", "page_number", R, 2, "2"), text("pageSize", "page_size", O, "20")},
            Reply::KeyValueMember,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // withMember("datas") together with Reply::KeyValueMember hands on only the
                // "datas" member. AdvisoryMenusReadDatasByKeyValueLookup traces this case by case.
                VLAPI::dorvik2AdvisoryMenuWithDeviceType(g.text("deviceType"), g.text("type"), g.text("activityType"),
                                                         g.integer("pageNumber"), g.text("pageSize"), s.value(), f);
            }}
            .withMember("datas"),
        Row{"main-control shortcut",
            "/dorvik2/operMainControl",
            P,
            {text("foodID", "food_menu_id", R), text("operFlag", "operFlag", R, "0")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // operFlag is required and given the value "0", so the full-call check expects the
                // key to be sent even with that value.
                VLAPI::dorvik2MainCotrolQuickStyleOperationWithFoodID(g.text("foodID"), g.text("operFlag"), s.empty(),
                                                                      f);
            }},
        Row{"evaluation",
            "/dorvik2/use_evaluate",
            P,
            {text("keyID", "id", R), oneOf(text("content", "content", O, "好吃"), "texts"),
             oneOf(text("fire", "h_content", O, "火候正好"), "texts")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // content and fire are both optional and share the oneOf group "texts", so the
                // checks treat the two as one group rather than as independent arguments.
                VLAPI::dorvik2FoodCommentWithKeyID(g.text("keyID"), g.text("content"), g.text("fire"), s.empty(), f);
            }},
        Row{"menu algorithm",
            "/notoken/dorvik2/menu/algorithm",
            Mode::None,
            {text("foodMenuID", "food_menu_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dorvik2MenuAlgorithmWithFoodMenuID(g.text("foodMenuID"), s.value(), f);
            }},
        Row{"merchants",
            "/notoken/dorvik2/merchant/list",
            P,
            {},
            Reply::Payload,
            [](const Given&, const Sink& s, VLErrorBlock f) { VLAPI::dorvik2MerchantLietSuccess(s.value(), f); }},
        Row{"special menus",
            "/dorvik2/menu/specialList",
            P,
            {text("deviceType", "type", R), text("categoryID", "category_id", O), text("menuType", "menu_type", R),
             text("merchantID", "merchant_id", R), text("pageSize", "page_size", R, "30"),
             integer("pageNumber", "page_number", O, 7, "7")},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Unlike the other paged rows, the page number is optional here (7) and pageSize
                // is required. SpecialMenusSendTheirPageOnlyWhenNotZero exercises both.
                VLAPI::dorvik2MenuSpecialListWithDeviceType(
                    g.text("deviceType"), g.text("categoryID"), g.text("menuType"), g.text("merchantID"),
                    g.text("pageSize"), g.integer("pageNumber"), s.paged2<VLFood>(), f);
            }}
            .withCounts({"start", "rows"}),
        Row{"merchant of an appliance",
            "/dorvik2/getMerchantInfo",
            P,
            {text("deviceID", "device_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dorvik2GetMerchantInfoWithDeviceID(g.text("deviceID"), s.value(), f);
            }},
        Row{"menu add",
            "/dorvik/custom_add",
            P,
            {text("menuName", "food_menu_name", R), text("categoryID", "category_id", R),
             jsonText("material", "material", R, kMaterial, kMaterial.dump()), text("description", "description", R),
             image("image"), text("deviceType", "device_type", R), text("runCommand", "run_command", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // withUpload names the file part "imgurl" and its 500-point side. The step-image
                // test checks the same pairing for "stepImg" by decoding the JPEG.
                VLAPI::dorvikAddMenuWithMenuName(g.text("menuName"), g.text("categoryID"), g.json("material"),
                                                 g.text("description"), g.image("image"), g.text("deviceType"),
                                                 g.text("runCommand"), s.empty(), f);
            }}
            .withUpload("imgurl", 500),
        Row{"menu update",
            "/dorvik/custom_update",
            P,
            {text("MemuID", "food_menu_id", R), text("menuName", "food_menu_name", R),
             text("categoryID", "category_id", R), jsonText("material", "material", R, "2 eggs, salt", "2 eggs, salt"),
             text("description", "description", R), image("image"), text("DeviceType", "device_type", R),
             text("runCommand", "run_command", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The material is a plain JSON string, and its expected form text is that string
                // without quotes, unlike the dumped array in the add rows. The argument names are
                // used exactly as the API spells them.
                VLAPI::dorvikUpdateMenuWithMemuID(g.text("MemuID"), g.text("menuName"), g.text("categoryID"),
                                                  g.json("material"), g.text("description"), g.image("image"),
                                                  g.text("DeviceType"), g.text("runCommand"), s.empty(), f);
            }}
            .withUpload("imgurl", 500),
        Row{"menu add, second version",
            "/dorvik/custom_add",
            P,
            {text("menuName", "food_menu_name", R), text("categoryID", "category_id", R),
             jsonText("material", "material", R, kMaterial, kMaterial.dump()), text("description", "description", R),
             image("image"), text("deviceType", "device_type", R), text("runCommand", "run_command", O),
             jsonText("menuSteps", "menu_step", O, kSteps, kSteps.dump())},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Same path as the first-version add, but the reply is a payload and the optional
                // menuSteps travels as its dump under "menu_step".
                VLAPI::dorvik2AddMenuWithMenuName(g.text("menuName"), g.text("categoryID"), g.json("material"),
                                                  g.text("description"), g.image("image"), g.text("deviceType"),
                                                  g.text("runCommand"), g.json("menuSteps"), s.value(), f);
            }}
            .withUpload("imgurl", 500),
        Row{"step image",
            "/nofilter/dorvik2/uploadImage",
            P,
            {image("image")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Sent to a /nofilter path; the image is uploaded as the "stepImg" part.
                VLAPI::dorvik2UploadImageWithImage(g.image("image"), s.value(), f);
            }}
            .withUpload("stepImg", 500),
    };
}

// Adds only a by-name lookup to the shared row fixture.
class Dorvik2OperationTest : public OperationRowTest {
protected:
    // Searches a freshly built table linearly and returns a copy. An unknown name throws
    // logic_error carrying that name, so a mistyped row name fails the test instead of checking
    // nothing.
    Row row(const std::string& name) {
        for (auto& r : dorvik2Rows()) {
            if (r.name == name) return r;
        }
        throw std::logic_error(name);
    }
};

// Each of these five checks walks every row of dorvik2Rows().
TEST_F(Dorvik2OperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(dorvik2Rows()); }
TEST_F(Dorvik2OperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(dorvik2Rows()); }
TEST_F(Dorvik2OperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(dorvik2Rows()); }
TEST_F(Dorvik2OperationTest, WithoutAHeldToken) { checkWithoutToken(dorvik2Rows()); }
TEST_F(Dorvik2OperationTest, PayloadsOfOtherShapes) { checkReplyShapes(dorvik2Rows()); }

// The second version hands "start" before "rows"; the first version's menu list the other way.
TEST_F(Dorvik2OperationTest, TheSecondVersionCountsStartBeforeRows) {
    // Both operations below are Placeholder rows, so a token is held first.
    holdToken();
    // "rows" is a number and "start" is a text. The expected 20 below shows the text being read as
    // a number.
    const nlohmann::json payload = {{"datas", {recordJSON("M1")}}, {"rows", 40}, {"start", "20"}};
    reply("/dorvik2/mycustom_menu_list", "0", payload);
    // The first version's list gets the same payload, so only the order of the counts can differ.
    reply("/dorvik/list", "0", payload);
    auto custom = run(row("own menus"), {});
    ASSERT_TRUE(custom.got);
    // The records appear by their IDs, followed by start 20 and then rows 40.
    EXPECT_EQ(*custom.got, nlohmann::json::array({{"M1"}, 20, 40}));
    std::optional<std::pair<long long, long long>> first;
    // Called directly with page 1 and no error block; the two counts are captured in the order the
    // callback receives them.
    VLAPI::dorvikMenuListWithDeviceType(
        std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt,
        [&](const VLOptionalRecords<VLFood>&, long long a, long long b) {
            first = {a, b};
        },
        nullptr);
    // Runs the loop until the callback fires. The reply arrives asynchronously.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return first.has_value(); }));
    // The first version gives (40, 20): rows first, the reverse of the row above.
    EXPECT_EQ(*first, std::make_pair(40LL, 20LL)) << "rows, then start";
}

TEST_F(Dorvik2OperationTest, SpecialMenusSendTheirPageOnlyWhenNotZero) {
    holdToken();
    auto special = row("special menus");
    // An empty "datas" is enough for the call to succeed.
    reply(special.path, "0", {{"datas", nlohmann::json::array()}});
    // Cleared so that at(0) below is this run's request.
    server->clearRequests();
    // Leaves pageNumber out of the call.
    auto outcome = run(special, {"pageNumber"});
    ASSERT_TRUE(outcome.got);
    // No "page_number" key is sent when the optional page is left out.
    EXPECT_EQ(server->requests().at(0).form.count("page_number"), 0u);
    // Leaves out the required pageSize instead. This yields exactly one error with code 40001, the
    // same code the JSON test expects.
    auto withoutSize = run(special, {"pageSize"}, true, 0.0);
    ASSERT_EQ(withoutSize.errors.size(), 1u);
    EXPECT_EQ(withoutSize.errors[0].code, 40001) << "its page size is required";
}

TEST_F(Dorvik2OperationTest, AdvisoryMenusReadDatasByKeyValueLookup) {
    holdToken();
    // Each case replies to the same path before running the row again.
    auto advisory = row("advisory menus");
    const std::vector<std::pair<nlohmann::json, nlohmann::json>> cases = {
        {{{"datas", {{{"id", "1"}}}}}, {{{"id", "1"}}}},
        {nlohmann::json::array({{{"datas", 1}}, {{"other", 2}}, "x"}), {1, nullptr, nullptr}},
        {{{"other", 1}}, nullptr},
    };
    for (const auto& [payload, expected] : cases) {
        reply(advisory.path, "0", payload);
        auto outcome = run(advisory, {});
        ASSERT_TRUE(outcome.got) << payload.dump();
        EXPECT_EQ(*outcome.got, expected) << payload.dump();
    }
}

// A 1000 x 400 picture, red on the left half and blue on the right, arrives as a 500 x 500 JPEG
// with the halves stretched, not cropped.
TEST_F(Dorvik2OperationTest, TheStepImageArrivesStretchedToA500PointSquare) {
    holdToken();
    // Replies with only a URL, which the callback must hand on unchanged.
    reply("/nofilter/dorvik2/uploadImage", "0", {{"url", "https://example.invalid/s.jpg"}});
    std::optional<nlohmann::json> got;
    VLAPI::dorvik2UploadImageWithImage(
        halvesImage(1000, 400), [&](const nlohmann::json& v) { got = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->value("url", ""), "https://example.invalid/s.jpg");
    // Reads the request recorded for this path; at(0) is the first and only one.
    auto sent = server->requests(api("/nofilter/dorvik2/uploadImage")).at(0);
    ASSERT_EQ(sent.files.size(), 1u);
    const auto& part = sent.files[0];
    EXPECT_EQ(part.name, "stepImg");
    // The part carries no file name, only its part name and content type.
    EXPECT_EQ(part.fileName, "");
    EXPECT_EQ(part.contentType, "image/jpeg");
    auto jpeg = decodeJPEG(part.content);
    ASSERT_TRUE(jpeg);
    ASSERT_EQ(jpeg->width, 500);
    // 500 x 500 from 1000 x 400 scales x by 0.5 and y by 1.25, so the aspect ratio is not kept.
    ASSERT_EQ(jpeg->height, 500);
    auto pixel = [&](int x, int y) { return jpeg->pixel(x, y); };
    // (120, 480) maps to source x 240, in the red half. A letterboxed 500 x 200 image centred at y
    // 150 to 350 would leave y 480 outside the picture.
    EXPECT_GT(pixel(120, 480)[0], 200) << "red reaches the bottom left: stretched to the full height";
    // (380, 20) maps to source x 760, in the blue half. The thresholds of 200 and 60 leave room
    // for JPEG approximation.
    EXPECT_GT(pixel(380, 20)[2], 200) << "blue on the right half";
    EXPECT_LT(pixel(380, 20)[0], 60);
}

TEST_F(Dorvik2OperationTest, AMaterialThatCannotBeWrittenAsJSONSendsNothing) {
    holdToken();
    // Counts failures reported to the manager-wide handler. It must stay 0: a JSON failure goes
    // only to the call's own error block.
    int global = 0;
    manager->setFailureHanlder([&](const platform::Error&) { ++global; });
    // Everything else is given, the image included: only the JSON texts can be missing.
    auto picture = std::make_shared<platform::Image>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8), 1.0);
    std::vector<platform::Error> errors;
    // The material holds a byte that is not valid UTF-8. nlohmann's dump throws on such text by
    // default.
    VLAPI::dorvik2AddMenuWithMenuName(std::string("n"), std::string("c"), nlohmann::json::array({"\xfe"}),
                                      std::string("d"), picture, std::string("t"), std::nullopt, std::nullopt, nullptr,
                                      [&](const platform::Error& e) { errors.push_back(e); });
    // Valid material this time, but the optional menu steps hold an incomplete UTF-8 sequence.
    VLAPI::dorvik2AddMenuWithMenuName(std::string("n"), std::string("c"), kMaterial, std::string("d"), picture,
                                      std::string("t"), std::nullopt, nlohmann::json::object({{"bad", "\xc3"}}),
                                      nullptr, [&](const platform::Error& e) { errors.push_back(e); });
    // Checked without running the loop, so both failures are delivered before the calls return.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, 40001);
    EXPECT_EQ(errors[1].code, 40001);
    EXPECT_EQ(global, 0);
    // Cleared before waiting so that the handler does not outlive the captured counter.
    manager->setFailureHanlder(nullptr);
    // Gives any request that had been queued 20 ms to reach the server before the count is taken.
    platform::RunLoop::runFor(0.02);
    EXPECT_EQ(server->requestCount(), 0u);
}

}  // namespace
