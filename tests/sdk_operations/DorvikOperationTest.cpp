// The cooking-appliance operations of the first version (VLAPI(dorvik)), row by row from their
// table, with the formats, keys and module passwords the family singles out.
#include "platform/Log.h"
#include "sdk/API/VLAPI+dorvik.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"
#include "sdk/Tool/VLLog.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Builds the table of the first appliance version's operations plus the module-password and
// binding operations under /device. Each row pairs a path, a token mode, the arguments with their
// form keys, a reply shape and the VLAPI call; OperationRowTest's five checks run over every row.
// The focused tests then call VLAPI directly. They pin down 64-bit page numbers next to a 32-bit
// control type and the menu list's "size" key. They also check that appliance groups are flattened
// in order, and that module passwords reach the server unmasked while the log masks them.
const Need R = Need::Required;
const Need O = Need::Optional;
// P marks rows built with Mode::Placeholder; the rows that send no token write Mode::None.
const Mode P = Mode::Placeholder;

// Builds a fresh vector on each call, so the checks share no row state.
std::vector<Row> dorvikRows() {
    return {
        Row{"zor list",
            "/dorvik/zor_list",
            Mode::None,
            {text("deviceType", "type", O), integer("pageSize", "page_size", R, 8589934593LL, "8589934593")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // 8589934593 is 2^33 + 1. Cut to 32 bits it would become 1, so the expected text
                // shows the whole value travels.
                VLAPI::dorvikZorListWithDeviceType(g.text("deviceType"), g.integer("pageSize"), s.value(), f);
            }},
        Row{"marquee",
            "/dorvik/menuHorseRaceLamp",
            Mode::None,
            {text("deviceType", "type", O), integer("pageSize", "page_size", R, 5, "5")},
            Reply::RecordsOrNil,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // A small integer page size of 5, read back as the records-or-nil shape.
                VLAPI::dorvikMarqueeWithDeviceType(g.text("deviceType"), g.integer("pageSize"),
                                                   s.optionalRecords<VLFood>(), f);
            }},
        Row{"menu categories",
            "/dorvik/menucategory",
            P,
            {text("deviceType", "type", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dorvikMenuCategoryWithDeviceType(g.text("deviceType"), s.value(), f);
            }},
        Row{"menu list",
            "/dorvik/list",
            Mode::None,
            {text("deviceType", "type", O), text("pageSize", "size", O, "12"),
             integer("pageNumber", "page_number", R, 3, "3"), text("categoryID", "category_id", O),
             text("menuType", "menu_type", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Here the page size travels under "size", not "page_size". The counts come as
                // rows and then start, the reverse of the second version's own menus.
                VLAPI::dorvikMenuListWithDeviceType(g.text("deviceType"), g.text("pageSize"), g.integer("pageNumber"),
                                                    g.text("categoryID"), g.text("menuType"), s.paged2<VLFood>(), f);
            }}
            .withCounts({"rows", "start"}),
        Row{"menu detail",
            "/dorvik/detail",
            P,
            {text("menuID", "food_menu_id", R)},
            Reply::Record,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // A single record reply, decoded into one VLFood.
                VLAPI::dorvikMenuDetailWithMenuID(g.text("menuID"), s.record<VLFood>(), f);
            }},
        Row{"control",
            "/dorvik/control",
            P,
            {text("deviceID", "device_id", R), integer("type", "type", R, 3, "3"), text("sensorID", "sensor_id", R),
             text("foodMenuID", "food_menu_id", R), text("runCommand", "run_command", O, "A5 01 02")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The table holds the type as a 64-bit integer, and it is narrowed to int for this
                // call. SixtyFourBitPagesAndThirtyTwoBitTypes sends INT_MAX.
                VLAPI::dorvikControlWithDeviceID(g.text("deviceID"), static_cast<int>(g.integer("type")),
                                                 g.text("sensorID"), g.text("foodMenuID"), g.text("runCommand"),
                                                 s.empty(), f);
            }},
        Row{"pan control",
            "/dorvik/pan/control",
            P,
            {text("deviceID", "device_id", R), integer("type", "type", R, -2, "-2"), text("sensorID", "sensor_id", R),
             text("foodMenuID", "food_menu_id", R), text("workStatus", "w_status", R),
             text("cookModel", "cook_model", O), text("kgID", "kg_id", O), text("runCommand", "run_command", O),
             text("algorithmType", "algorithm_type", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Type -2 checks that a negative value keeps its sign as "-2". Five arguments are
                // required and four are optional.
                VLAPI::dorvikPanControlWithDeviceID(g.text("deviceID"), static_cast<int>(g.integer("type")),
                                                    g.text("sensorID"), g.text("foodMenuID"), g.text("workStatus"),
                                                    g.text("cookModel"), g.text("kgID"), g.text("runCommand"),
                                                    g.text("algorithmType"), s.empty(), f);
            }},
        Row{"use log",
            "/dorvik/uselog",
            P,
            {text("deviceType", "device_type", R), text("pageSize", "page_size", O, "10"),
             integer("pageNumber", "page_number", R, 2, "2"), text("categoryID", "category_id", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Unlike the other lists, the device type is required here.
                VLAPI::dorvikUselogWithDeviceType(g.text("deviceType"), g.text("pageSize"), g.integer("pageNumber"),
                                                  g.text("categoryID"), s.paged2<VLFood>(), f);
            }}
            .withCounts({"rows", "start"}),
        Row{"favourite update",
            "/dorvik/updateFavoriteInfo",
            P,
            {text("ID", "id", R), text("menuType", "menu_type", R), text("runCommand", "run_command", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // All three texts are required, so the missing-argument check fails the call on
                // each one in turn.
                VLAPI::dorvikUpdateFavoriteInfoWithID(g.text("ID"), g.text("menuType"), g.text("runCommand"), s.empty(),
                                                      f);
            }},
        Row{"module password change",
            "/device/modify_dorvik_pwd",
            P,
            {text("deviceID", "device_id", R), text("password", "password", R, "new-module-pw"),
             text("oldPassword", "old_password", R, "old-module-pw")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Both passwords are required and are given recognisable values, so the full-call
                // check compares them as sent.
                VLAPI::dorvikModifyModulePasswordWithDeviceID(g.text("deviceID"), g.text("password"),
                                                              g.text("oldPassword"), s.empty(), f);
            }},
        Row{"appliance binding",
            "/device/add_dorvik",
            P,
            {text("deviceID", "device_id", R), text("title", "title", O), text("type", "type", R),
             text("model", "model", O), text("productID", "product_id", O),
             text("hardwareVersion", "hardvare_version", O), text("modulePassword", "pwd", R, "module-pw"),
             text("merchantID", "merchant_id", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The module password goes under "pwd" and is required along with deviceID and
                // type; the other five are optional.
                VLAPI::dorvikDeviceAddWithDeviceID(g.text("deviceID"), g.text("title"), g.text("type"), g.text("model"),
                                                   g.text("productID"), g.text("hardwareVersion"),
                                                   g.text("modulePassword"), g.text("merchantID"), s.empty(), f);
            }},
        Row{"appliances",
            "/device/dorvik_list",
            P,
            {},
            Reply::DeviceGroups,
            [](const Given&, const Sink& s, VLErrorBlock f) {
                // The reply is a list of groups, flattened into one device list;
                // AppliancesOfEveryGroupInOrder traces this.
                VLAPI::dorvikDeviceLiseSuccess(s.records<VLDevice>(), f);
            }},
        Row{"module password check",
            "/device/dorvik_verifypwd",
            P,
            {text("deviceID", "device_id", R), text("password", "pwd", R, "module-pw")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Uses the same "pwd" key as the binding row.
                VLAPI::dorvikVerifyModulePasswordWithDeviceID(g.text("deviceID"), g.text("password"), s.empty(), f);
            }},
        Row{"algorithms",
            "/notoken/dorvik/category/algorithm",
            Mode::None,
            {text("deviceType", "device_type", R), text("categoryID", "category_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dorvikAlgorithmWithDeviceType(g.text("deviceType"), g.text("categoryID"), s.value(), f);
            }},
        Row{"start menu read",
            "/dorvik/menu/start",
            P,
            {},
            Reply::Payload,
            [](const Given&, const Sink& s, VLErrorBlock f) { VLAPI::dorvikGetStartMenuIDSuccess(s.value(), f); }}
            .withFixed("param", "2"),
        Row{"start menu set",
            "/dorvik/menu/start",
            P,
            {text("menuID", "food_menu_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Shares its path with the start-menu read. The fixed "param" value, "1" here and
                // "2" there, tells set from read.
                VLAPI::dorvikSetStartMenuID(g.text("menuID"), s.value(), f);
            }}
            .withFixed("param", "1"),
        Row{"favourites",
            "/dorvik/favorite/list",
            P,
            {text("deviceType", "device_type", O), text("pageSize", "page_size", O, "6"),
             integer("pageNumber", "page_number", R, 1, "1"), text("categoryID", "category_id", O)},
            Reply::Paged,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The single-count paged shape: only "rows" is handed on.
                VLAPI::dorvikFavoriteListWithDeviceType(g.text("deviceType"), g.text("pageSize"),
                                                        g.integer("pageNumber"), g.text("categoryID"),
                                                        s.paged<VLFood>(), f);
            }}
            .withCounts({"rows"}),
        Row{"algorithm detail",
            "/notoken/dorvik/category/algorithm/detail",
            Mode::None,
            {text("algorithmID", "id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dorvikAlgorithmDetailWithAlgorithmID(g.text("algorithmID"), s.value(), f);
            }},
        Row{"menu delete",
            "/dorvik/custom_del",
            P,
            {text("menuID", "food_menu_id", R), text("menuType", "menu_type", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Both the menu ID and the menu type are required.
                VLAPI::dorvikDeleteMenuWithMenuID(g.text("menuID"), g.text("menuType"), s.empty(), f);
            }},
    };
}

// Uses the shared fixture unchanged; no by-name lookup is needed in this file.
class DorvikOperationTest : public OperationRowTest {};

// Each of these five checks walks every row of dorvikRows().
TEST_F(DorvikOperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(dorvikRows()); }
TEST_F(DorvikOperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(dorvikRows()); }
TEST_F(DorvikOperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(dorvikRows()); }
TEST_F(DorvikOperationTest, WithoutAHeldToken) { checkWithoutToken(dorvikRows()); }
TEST_F(DorvikOperationTest, PayloadsOfOtherShapes) { checkReplyShapes(dorvikRows()); }

// Page numbers and sizes of 64 bits travel whole ("%ld"); the control type is a 32-bit "%d".
TEST_F(DorvikOperationTest, SixtyFourBitPagesAndThirtyTwoBitTypes) {
    holdToken();
    // A "0" reply with no payload is enough for both operations to succeed.
    reply("/dorvik/list", "0");
    reply("/dorvik/control", "0");
    int done = 0;
    VLAPI::dorvikMenuListWithDeviceType(
        std::nullopt, std::string("12"), 4294967297LL, std::nullopt, std::nullopt,
        [&](const VLOptionalRecords<VLFood>&, long long, long long) { ++done; }, nullptr);
    VLAPI::dorvikControlWithDeviceID(
        std::string("D"), 2147483647, std::string("S"), std::string("M"), std::nullopt, [&] { ++done; }, nullptr);
    // Waits for both callbacks before reading the requests.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 2; }));
    auto list = server->requests(api("/dorvik/list")).at(0).form;
    EXPECT_EQ(list.at("page_number"), "4294967297");
    EXPECT_EQ(list.at("size"), "12") << "the menu list's page size travels as \"size\"";
    // The generic "page_size" key must be absent, not just "size" present.
    EXPECT_EQ(list.count("page_size"), 0u);
    EXPECT_EQ(server->requests(api("/dorvik/control")).at(0).form.at("type"), "2147483647");
}

TEST_F(DorvikOperationTest, AppliancesOfEveryGroupInOrder) {
    holdToken();
    // Each case pairs a group-array payload with the device IDs expected in order.
    const std::vector<std::pair<nlohmann::json, std::vector<std::string>>> cases = {
        {nlohmann::json::array({{{"devices", {{{"id", "A"}}, {{"id", "B"}}}}}, {{"devices", {{{"id", "C"}}}}}}),
         {"A", "B", "C"}},
        {nlohmann::json::array(), {}},
        {nlohmann::json::array({{{"group", "no devices"}}, {{"devices", {{{"id", "Z"}}}}}}), {"Z"}},
    };
    for (const auto& [payload, ids] : cases) {
        reply("/device/dorvik_list", "0", payload);
        std::optional<std::vector<std::string>> got;
        VLAPI::dorvikDeviceLiseSuccess(
            [&](const VLRecords<VLDevice>& devices) {
                // Emplaced before the loop, so an empty device list still ends the wait.
                got.emplace();
                // A device without an ID shows as "?" and would not match the expected IDs.
                for (const auto& d : devices) got->push_back(d->ID.value_or("?"));
            },
            nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return got.has_value(); })) << payload.dump();
        EXPECT_EQ(*got, ids) << payload.dump();
    }
}

// Module passwords travel as given (the appliance compares them so), and the log masks them as it
// masks every password.
TEST_F(DorvikOperationTest, ModulePasswordsTravelPlainAndNeverReachTheLog) {
    holdToken();
    // Logging is switched on so that requests reach the captured log.
    VLLog::isShowLog(true);
    testsupport::LogCapture log;
    reply("/device/modify_dorvik_pwd", "0");
    reply("/device/add_dorvik", "0");
    reply("/device/dorvik_verifypwd", "0");
    int done = 0;
    // Each password has a distinct "Sesame" value, so one search of the log covers all four.
    VLAPI::dorvikModifyModulePasswordWithDeviceID(
        std::string("D1"), std::string("Sesame-New-1"), std::string("Sesame-Old-2"), [&] { ++done; }, nullptr);
    VLAPI::dorvikDeviceAddWithDeviceID(
        std::string("D1"), std::nullopt, std::string("7"), std::nullopt, std::nullopt, std::nullopt,
        std::string("Sesame-Bind-3"), std::nullopt, [&] { ++done; }, nullptr);
    VLAPI::dorvikVerifyModulePasswordWithDeviceID(
        std::string("D1"), std::string("Sesame-Check-4"), [&] { ++done; }, nullptr);
    // Waits until all three calls have completed.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 3; }));
    auto change = server->requests(api("/device/modify_dorvik_pwd")).at(0).form;
    EXPECT_EQ(change.at("password"), "Sesame-New-1");
    EXPECT_EQ(change.at("old_password"), "Sesame-Old-2");
    EXPECT_EQ(server->requests(api("/device/add_dorvik")).at(0).form.at("pwd"), "Sesame-Bind-3");
    EXPECT_EQ(server->requests(api("/device/dorvik_verifypwd")).at(0).form.at("pwd"), "Sesame-Check-4");
    // Proves the requests were logged, so the absence check below means something.
    EXPECT_TRUE(log.contains("/device/modify_dorvik_pwd")) << "the requests were logged";
    // None of the four values appears anywhere in the log, including the plain "password" key.
    EXPECT_FALSE(log.contains("Sesame")) << log.joined();
    EXPECT_TRUE(log.contains("pwd=***"));
    EXPECT_TRUE(log.contains("old_password=***"));
}

}  // namespace
