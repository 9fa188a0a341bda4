// The lighting operations, row by row from their table: both families, their spellings, the
// controller lookups and the group icons.
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Short aliases keep each row's argument list on one line. R marks an argument whose absence must
// fail the call. O marks one whose key is left out when absent, as the shared checks at the end of
// the file test.
const Need R = Need::Required;
const Need O = Need::Optional;

// Builds the whole table afresh on each call. Each Row pairs a name and path with its arguments
// (argument name, form key, need), a reply kind and a lambda that forwards the given texts to the
// matching VLAPI call with a sink for the outcome. row() and the shared checks both read this
// list, so a new operation needs only a new Row here.
std::vector<Row> lightingRows() {
    return {
        Row{"beta group modify",
            "/light/beta/group/modify",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupID", "group_id", R), text("groupName", "grop_name", R),
             text("ext", "ext", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The argument order must match the VLAPI signature. The form keys come from the
                // text() entries, so groupName goes out under grop_name, a spelling
                // TheServersSpellingsAreKept pins.
                VLAPI::lightBetaGroupModifyWithDeviceID(g.text("deviceID"), g.text("groupID"), g.text("groupName"),
                                                        g.text("ext"), s.value(), f);
            }},
        Row{"beta group list",
            "/light/beta/group/list",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupID", "group_id", O), text("sub", "sub", O),
             text("onlySwith", "only_switch", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // onlySwith is the argument name used with Given, not a form key; it is sent as
                // only_switch.
                VLAPI::lightBetaGroupListWithDeviceID(g.text("deviceID"), g.text("groupID"), g.text("sub"),
                                                      g.text("onlySwith"), s.value(), f);
            }},
        Row{"beta controller modify",
            "/light/beta/controller/modity",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("controllerID", "controller_id", R),
             text("controllerName", "contr_name", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // This row's path keeps the spelling modity, which TheServersSpellingsAreKept
                // checks against the recorded request path.
                VLAPI::lightBetaControllerModifyWithDeviceID(g.text("deviceID"), g.text("controllerID"),
                                                             g.text("controllerName"), s.empty(), f);
            }},
        Row{"beta controller get",
            "/light/beta/controller/get",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), oneOf(text("controllerID", "controller_id", O), "controller"),
             oneOf(text("controllerCode", "controller_code", O), "controller")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // controllerID and controllerCode are each optional but share the oneOf group
                // "controller". The lookup test below shows that either one, or both, is enough,
                // while dropping both fails with 40001 before any request.
                VLAPI::lightBetaControllerGetWithDeviceID(g.text("deviceID"), g.text("controllerID"),
                                                          g.text("controllerCode"), s.value(), f);
            }},
        Row{"beta group icon",
            "/light/beta/image",
            Mode::Placeholder,
            {image("image"), text("groupID", "group_id", R)},
            Reply::Nil,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Icon rows take an image instead of a text and reply Nil. The s_icon upload with
                // 250 and the held-token precheck are both chained onto the Row after its lambda.
                VLAPI::lightBetaImage(g.image("image"), g.text("groupID"), s.value(), f);
            }}
            .withUpload("s_icon", 250)
            .withHeldTokenPrecheck(),
        Row{"beta switch modify",
            "/light/beta/switch/modify",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("switchID", "switch_id", R), text("switchName", "switch_name", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // switchName is optional, so this call can be sent with only the device and switch
                // identifiers.
                VLAPI::lightBetaSwitchModifyWithDeviceID(g.text("deviceID"), g.text("switchID"), g.text("switchName"),
                                                         s.empty(), f);
            }},
        Row{"beta switch batch flag",
            "/light/beta/switch/batchflag",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("IDsOn", "switch_ids_on", R, "1,2,3"),
             text("IDsOff", "switch_ids_off", O, "4,5"), text("groupCode", "group_code", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The on and off lists are passed on as single comma-separated texts, the form
                // their sample values 1,2,3 and 4,5 show.
                VLAPI::lightBetaSwitchBatchflagWithDeviceID(g.text("deviceID"), g.text("IDsOn"), g.text("IDsOff"),
                                                            g.text("groupCode"), s.empty(), f);
            }},
        Row{"group modify",
            "/light/group/modify",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupID", "group_id", R), text("groupName", "grop_name", R),
             text("ext", "ext", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Same arguments as the beta row, but Reply::Empty with s.empty(). The server's
                // payload is dropped and the caller gets kEmpty, as the group modify test checks.
                VLAPI::lightGroupModifyWithDeviceID(g.text("deviceID"), g.text("groupID"), g.text("groupName"),
                                                    g.text("ext"), s.empty(), f);
            }},
        Row{"group list",
            "/light/group/list",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupID", "group_id", O), text("sub", "sub", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Unlike the beta list, this family sends no only_switch key.
                VLAPI::lightGroupListWithDeviceID(g.text("deviceID"), g.text("groupID"), g.text("sub"), s.value(), f);
            }},
        Row{"group add",
            "/light/group/add",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupName", "grop_name", R), text("ext", "ext", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Group add takes no group identifier; only the device, a name and the optional
                // ext are sent.
                VLAPI::lightGroupAddDeviceID(g.text("deviceID"), g.text("groupName"), g.text("ext"), s.empty(), f);
            }},
        Row{"group delete",
            "/light/group/del",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("groupID", "group_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::lightGroupDeleteWitchDeviceID(g.text("deviceID"), g.text("groupID"), s.empty(), f);
            }},
        Row{"controller modify",
            "/light/controller/modify",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), text("controllerID", "controller_id", R),
             text("controllerName", "contr_name", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The non-beta path is spelt modify, while the name key stays contr_name as in the
                // beta row.
                VLAPI::lightControllerModifyWithDeviceID(g.text("deviceID"), g.text("controllerID"),
                                                         g.text("controllerName"), s.empty(), f);
            }},
        Row{"controller get",
            "/light/controller/get",
            Mode::Placeholder,
            {text("deviceID", "device_id", R), oneOf(text("controllerID", "controller_id", O), "controller"),
             oneOf(text("controllerCode", "controller_code", O), "controller")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Same either-or controller group as the beta lookup; the lookup test runs all its
                // cases against both rows.
                VLAPI::lightControllerGetWithDeviceID(g.text("deviceID"), g.text("controllerID"),
                                                      g.text("controllerCode"), s.value(), f);
            }},
        Row{"group icon",
            "/light/image",
            Mode::Placeholder,
            {image("image"), text("groupID", "group_id", R)},
            Reply::Nil,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Mirrors the beta icon row on /light/image, with the same upload part name,
                // number and precheck.
                VLAPI::lightImage(g.image("image"), g.text("groupID"), s.value(), f);
            }}
            .withUpload("s_icon", 250)
            .withHeldTokenPrecheck(),
    };
}

class LightingOperationTest : public OperationRowTest {
protected:
    // Looks a row up by name in a freshly built table and returns a copy. A name not in the table
    // throws logic_error carrying that name, so a misspelt name fails the test loudly instead of
    // testing nothing.
    Row row(const std::string& name) {
        for (auto& r : lightingRows()) {
            if (r.name == name) return r;
        }
        throw std::logic_error(name);
    }
};

TEST_F(LightingOperationTest, ControllerLookupsTakeAnIdentifierOrACodeOrBoth) {
    // Holds a token first, so a missing token is not what makes a case fail.
    holdToken();
    using Keys = std::set<std::string>;
    // Each case lists the arguments to drop and the keys the single request must then carry;
    // nullopt means the call must fail without sending. For example, "identifier only" drops
    // controllerCode, so device_id and controller_id go out.
    const std::vector<std::tuple<const char*, std::set<std::string>, std::optional<Keys>>> cases = {
        {"identifier only", {"controllerCode"}, Keys{"device_id", "controller_id"}},
        {"code only", {"controllerID"}, Keys{"device_id", "controller_code"}},
        {"both", {}, Keys{"device_id", "controller_id", "controller_code"}},
        {"neither", {"controllerID", "controllerCode"}, std::nullopt},
    };
    for (const char* family : {"beta controller get", "controller get"}) {
        auto lookup = row(family);
        // One success reply per family serves all four cases, so it is registered before the loop
        // over cases.
        reply(lookup.path, "0", {{"controller", 1}});
        for (const auto& [name, dropped, keys] : cases) {
            // Cleared per case so requestCount and requests().at(0) refer only to this case's
            // call.
            server->clearRequests();
            auto outcome = run(lookup, dropped);
            // Dropping both members of the controller group must give exactly one error, code
            // 40001, and no request at all.
            if (!keys) {
                ASSERT_EQ(outcome.errors.size(), 1u) << family << ", " << name;
                EXPECT_EQ(outcome.errors[0].code, 40001) << family << ", " << name;
                EXPECT_EQ(server->requestCount(), 0u);
                continue;
            }
            ASSERT_EQ(server->requestCount(), 1u) << family << ", " << name;
            Keys sent;
            // Only the key names that ownParameters reports for the request are compared, not
            // their values.
            for (const auto& [k, v] : ownParameters(server->requests().at(0))) sent.insert(k);
            EXPECT_EQ(sent, *keys) << family << ", " << name;
        }
    }
}

// The server sends the same payload to both rows; the beta row returns it unchanged and the
// non-beta row returns kEmpty.
TEST_F(LightingOperationTest, GroupModifyHandsOnThePayloadOnlyInTheBetaFamily) {
    holdToken();
    const nlohmann::json payload = {{"group_id", "G7"}, {"grop_name", "Hall"}};
    const std::vector<std::pair<const char*, nlohmann::json>> cases = {{"beta group modify", payload},
                                                                       {"group modify", kEmpty}};
    for (const auto& [name, expected] : cases) {
        auto modify = row(name);
        reply(modify.path, "0", payload);
        auto outcome = run(modify, {});
        ASSERT_TRUE(outcome.got) << name;
        EXPECT_EQ(*outcome.got, expected) << name;
    }
}

TEST_F(LightingOperationTest, TheServersSpellingsAreKept) {
    holdToken();
    // Each case pairs a row with the exact path and form key its request must use, spellings
    // included, e.g. contr_name for both controller modify rows.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"beta controller modify", "/light/beta/controller/modity", "contr_name"},
        {"controller modify", "/light/controller/modify", "contr_name"},
        {"beta group modify", "/light/beta/group/modify", "grop_name"},
        {"group add", "/light/group/add", "grop_name"},
        {"beta group list", "/light/beta/group/list", "only_switch"},
    };
    for (const auto& [name, path, key] : cases) {
        auto r = row(name);
        // A code-0 reply with no data is enough for outcome.got to be set for these rows.
        reply(path, "0");
        server->clearRequests();
        auto outcome = run(r, {});
        EXPECT_TRUE(outcome.got) << name;
        // Requests are counted per path through api(path), so a request sent to another spelling
        // of the path would leave this count at zero.
        ASSERT_EQ(server->requests(api(path)).size(), 1u) << name;
        EXPECT_EQ(server->requests(api(path)).at(0).form.count(key), 1u) << name << ": " << key;
    }
}

// These five run the shared row checks from OperationRowTest over the whole table, so each new Row
// is covered without a test of its own.
TEST_F(LightingOperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(lightingRows()); }
TEST_F(LightingOperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(lightingRows()); }
TEST_F(LightingOperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(lightingRows()); }
TEST_F(LightingOperationTest, WithoutAHeldToken) { checkWithoutToken(lightingRows()); }
TEST_F(LightingOperationTest, PayloadsOfOtherShapes) { checkReplyShapes(lightingRows()); }

}  // namespace
