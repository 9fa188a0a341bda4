// The update, feedback and barcode operations, row by row from their table, with the edge cases
// the table names; the market request, which reads a text.
#include "platform/RunLoop.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Runs the update, feedback and barcode operations through the shared row checks of
// OperationRowTest, then tests by hand the cases a row cannot hold: which barcode action types
// need a device, the configured company on feedback and vendor update, and the market request
// delivering exactly one block per reply. Each Row pairs a path, a Mode, the arguments with their
// wire names and Need, a reply shape and a lambda that calls the VLAPI method with the given
// values. updateRows builds a new vector on each call, so every check gets its own copy.
const Need R = Need::Required;
const Need O = Need::Optional;
const Mode P = Mode::Placeholder;

// Eight rows. The three update rows use Mode::None and the five feedback and barcode rows use P,
// and the no-token check tests each row against its mode.
std::vector<Row> updateRows() {
    return {
        Row{"app update",
            "/update/app",
            Mode::None,
            {text("versionCode", "version_code", R, "1.0.3"), text("os", "os", R, "ios")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The Payload and Member rows pass s.value() and the Empty rows pass s.empty(),
                // matching the reply shape each row declares.
                VLAPI::updateAPPWithVersionCode(g.text("versionCode"), g.text("os"), s.value(), f);
            }},
        Row{"firmware update",
            "/update/hardware",
            Mode::None,
            {text("deviceID", "device_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::updateHardwareWithDeviceID(g.text("deviceID"), s.value(), f);
            }},
        // "company_id" is a common parameter: the configured one travels (its own test below).
        Row{"vendor update",
            "/update/vendor",
            Mode::None,
            {text("companyID", "", R), text("deviceType", "device_type", R), text("deviceModel", "device_modle", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // companyID has an empty wire name because the configured company is sent in its
                // place. deviceModel is Optional, so the call without it must send no device_modle
                // field, as the company test below also checks.
                VLAPI::updateVendorWithCompanyID(g.text("companyID"), g.text("deviceType"), g.text("deviceModel"),
                                                 s.value(), f);
            }},
        Row{"feedback types",
            "/suggestion/type_list",
            P,
            {},
            Reply::Payload,
            [](const Given&, const Sink& s, VLErrorBlock f) { VLAPI::suggestionTypeListSuccess(s.value(), f); }},
        Row{"feedback",
            "/suggestion/add",
            P,
            {text("content", "content", R, "风速切换太慢"), integer("type", "type", R, 4, "4"),
             text("email", "email", O, "a@b.cn"), text("mobile", "mobile", O, "13800000000")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The integer 4 is expected on the wire as "4", with no padding, unlike the
                // barcode action type below.
                VLAPI::suggestionAdd(g.text("content"), g.integer("type"), g.text("email"), g.text("mobile"), s.empty(),
                                     f);
            }},
        Row{"barcode generation",
            "/barcode/generate",
            P,
            {integer("actionType", "action_type", R, 2, "02"), text("deviceID", "device_id", O)},
            Reply::Member,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The action type 2 must arrive as "02", so this field is zero-padded to two
                // digits. withMember names bar_code as the reply member for the Reply::Member
                // shape.
                VLAPI::barcodeGenerateWithActionType(g.integer("actionType"), g.text("deviceID"), s.value(), f);
            }}
            .withMember("bar_code"),
        Row{"barcode parse",
            "/barcode/parse",
            P,
            {text("barcode", "bar_code", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::barcodeParseWithBarcode(g.text("barcode"), s.value(), f);
            }},
        Row{"barcode confirmation",
            "/barcode/auth",
            P,
            {text("barcode", "bar_code", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::barcodeAuthWithBarcode(g.text("barcode"), s.empty(), f);
            }},
    };
}

class UpdateOperationTest : public OperationRowTest {};

// Each row is called once with every argument, the optional ones included.
TEST_F(UpdateOperationTest, UpdateFeedbackBarcodeEveryArgumentGiven) { checkFullCalls(updateRows()); }

TEST_F(UpdateOperationTest, UpdateFeedbackBarcodeMissingAndOptionalArguments) {
    // Both checks get a freshly built table from their own updateRows call.
    checkMissingArguments(updateRows());
    checkOptionalArguments(updateRows());
}

TEST_F(UpdateOperationTest, UpdateFeedbackBarcodeWithoutAHeldTokenAndOtherShapes) {
    checkWithoutToken(updateRows());
    checkReplyShapes(updateRows());
}

// Barcode generation sends a device for any action type when one is given. Type 1 without a
// device, and type 0, are refused before anything is sent.
TEST_F(UpdateOperationTest, BarcodesNeedADeviceOnlyForActionTypeOne) {
    holdToken();
    auto generate = [](long long type, VLText device) {
        // The success block is null because only the sent form or the error matters here.
        return [type, device](VLErrorBlock f) { VLAPI::barcodeGenerateWithActionType(type, device, nullptr, f); };
    };
    auto two = formOf("/barcode/generate", generate(2, std::nullopt));
    // 2 is padded to "02", while 12 already has two digits and stays "12".
    EXPECT_EQ(two["action_type"], "02");
    EXPECT_EQ(two.count("device_id"), 0u);
    auto twelve = formOf("/barcode/generate", generate(12, std::string("D9")));
    EXPECT_EQ(twelve["action_type"], "12");
    EXPECT_EQ(twelve["device_id"], "D9") << "a device goes with any action type";
    auto one = formOf("/barcode/generate", generate(1, std::string("D1")));
    EXPECT_EQ(one["action_type"], "01");
    EXPECT_EQ(one["device_id"], "D1");

    // Empties the request log so that the count checked after the loop covers only the two refused
    // calls.
    server->clearRequests();
    for (auto call : {generate(1, std::nullopt), generate(0, std::string("D1"))}) {
        std::optional<platform::Error> error;
        // The error block must have run before call returns, since error is checked right after
        // it.
        call([&](const platform::Error& e) { error = e; });
        ASSERT_TRUE(error);
        // 40001 is the same code the missing-argument rows expect.
        EXPECT_EQ(error->code, 40001);
    }
    // Gives the run loop 20 ms, in which a request sent asynchronously would have reached the
    // server.
    platform::RunLoop::runFor(0.02);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(UpdateOperationTest, FeedbackAndVendorUpdatesCarryTheConfiguredCompany) {
    holdToken();
    auto feedback = formOf("/suggestion/add", [](VLErrorBlock f) {
        VLAPI::suggestionAdd(std::string("slow"), 4, std::nullopt, std::nullopt, nullptr, f);
    });
    EXPECT_EQ(feedback["type"], "4");
    // suggestionAdd takes no company argument, yet its form carries the configured company.
    EXPECT_EQ(feedback["company_id"], "105B");
    auto vendor = formOf("/update/vendor", [](VLErrorBlock f) {
        VLAPI::updateVendorWithCompanyID(std::string("OTHER"), std::string("7"), std::nullopt, nullptr, f);
    });
    EXPECT_EQ(vendor["company_id"], "105B") << "the configured company, over the argument";
    // With deviceModel absent there is no device_modle field, and a Mode::None call sends no token
    // even though one is held.
    EXPECT_EQ(vendor.count("device_modle"), 0u);
    EXPECT_EQ(vendor.count("token"), 0u);
    std::optional<platform::Error> error;
    // A feedback type of 0 counts as a missing required integer, so the call fails synchronously
    // with 40001.
    VLAPI::suggestionAdd(std::string("slow"), 0, std::nullopt, std::nullopt, nullptr,
                         [&](const platform::Error& e) { error = e; });
    ASSERT_TRUE(error) << "feedback type 0 is missing";
    EXPECT_EQ(error->code, 40001);
}

TEST_F(UpdateOperationTest, TheMarketCallsExactlyOneBlock) {
    // No token is held, so every market request must go out without a token field.
    dropToken();
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> text;  // what success receives; none: failure
        long long code = 0;               // the failure's code
        std::string domain;
    };
    // A well-formed success envelope. The market hands it to the success block as the whole text,
    // not as its result_data.
    const std::string success = R"({"result_code":"0","result_message":"ok","result_data":"市场"})";
    // Plain text, arrays and success envelopes all succeed as raw text. Only an envelope with a
    // nonzero result_code, or a status other than 200, fails. The 500 case expects -1011.
    const std::vector<Case> cases = {
        {"plain text", 200, "今日特价：滤网八折", std::string("今日特价：滤网八折"), 0, ""},
        {"success envelope", 200, success, success, 0, ""},
        {"JSON that is no envelope", 200, R"(["a","b"])", std::string(R"(["a","b"])"), 0, ""},
        {"error envelope", 200, R"({"result_code":"20001","result_message":"no market","result_data":{"x":1}})",
         std::nullopt, 20001, "no market"},
        {"token error envelope", 200, R"({"result_code":"10012","result_message":"token invalid"})", std::nullopt,
         10012, "token invalid"},
        {"server error status", 500, "oops", std::nullopt, -1011, ""},
    };
    std::vector<std::string> order;
    // Both handlers append to order, so each case can check the global, own and token callbacks
    // together with their sequence.
    manager->setFailureHanlder([&](const platform::Error& e) { order.push_back("global " + std::to_string(e.code)); });
    manager->setTokenErrorHanlder(
        [&](const platform::Error& e) { order.push_back("token " + std::to_string(e.code)); });
    for (const auto& c : cases) {
        // Each case replaces the route with its own status and body, served as text/plain.
        server->on(api("/common/market"), [c](const testsupport::ReceivedRequest&) {
            return testsupport::HttpsReply{c.status, c.body, "text/plain; charset=utf-8"};
        });
        server->clearRequests();
        order.clear();
        std::vector<std::string> texts;
        std::vector<platform::Error> errors;
        VLAPI::commonMarketSuccess([&](const std::string& t) { texts.push_back(t); },
                                   [&](const platform::Error& e) {
                                       order.push_back("failure " + std::to_string(e.code));
                                       errors.push_back(e);
                                   });
        // First waits for any block to run, then runs the loop 50 ms more, so a second block would
        // show up in the sum.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return texts.size() + errors.size() > 0; })) << c.name;
        platform::RunLoop::runFor(0.05);
        EXPECT_EQ(texts.size() + errors.size(), 1u) << c.name;
        auto sent = server->requests(api("/common/market"));
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].signatureValid, true) << c.name;
        EXPECT_EQ(sent[0].form.count("token"), 0u) << c.name;
        // A success must run no global or token handler, so order stays empty.
        if (c.text) {
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(texts[0], *c.text) << c.name;
            EXPECT_TRUE(order.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].code, c.code) << c.name;
        // The domain is compared only for envelope errors. The 500 case's domain comes from the
        // transport.
        if (c.status == 200) {
            EXPECT_EQ(errors[0].domain, c.domain) << c.name;
        }
        if (c.code == 20001) {
            // The error envelope's result_data object becomes userInfo.
            EXPECT_EQ(errors[0].userInfo, nlohmann::json({{"x", 1}})) << "the payload, as for every reply";
        }
        // The global failure handler runs before the call's own block, and for 10012 the token
        // handler runs last.
        std::vector<std::string> expected = {"global " + std::to_string(c.code), "failure " + std::to_string(c.code)};
        if (c.code == 10012) expected.push_back("token 10012");
        EXPECT_EQ(order, expected) << c.name;
    }
    // The handler captured order by reference and is removed here so it cannot record during the
    // transport-failure part below.
    manager->setTokenErrorHanlder(nullptr);

    // Nobody listens: the transport's failure, global handler first.
    ::setenv("VELMORA_API_HOST_TEST", ("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort())).c_str(), 1);
    // Nothing listens on the host set above, so the request fails in the transport.
    order.clear();
    int calls = 0;
    VLAPI::commonMarketSuccess([&](const std::string&) { ++calls; },
                               [&](const platform::Error& e) {
                                   ++calls;
                                   order.push_back("failure " + std::to_string(e.code));
                               });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls > 0; }));
    platform::RunLoop::runFor(0.05);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(order.size(), 2u);
    // rfind(prefix, 0) == 0 tests that the entry starts with the prefix. The transport's code is
    // only required to be negative, and the global handler must come first.
    EXPECT_EQ(order[0].rfind("global -", 0), 0u) << order[0];
    EXPECT_EQ(order[1].rfind("failure -", 0), 0u) << order[1];
}

}  // namespace
