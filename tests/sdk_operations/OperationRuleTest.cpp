// The parts of the operation rule that the product-line and periphery rows share: integer formats,
// booleans, fixed keys, JSON texts, "at least one of" groups, the held-token precheck, the upload
// square and what an unusable image does, and the lenient counts of a page.
#include <cairo.h>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLOperation.h"
#include "tests/sdk_operations/OperationRows.h"
#include "tests/support/SdkServerTest.h"

namespace {

class OperationRuleTest : public testsupport::SdkServerTest {
protected:
    // The failure handler is cleared before the base teardown runs, so nothing set by a test body
    // is left on the shared manager.
    void TearDown() override {
        // The configuration outlives the test; its handlers must not reach this one's counters.
        manager->setFailureHanlder(nullptr);
        SdkServerTest::TearDown();
    }

    // Sets a 32-character token and an expiry two hours past the wall clock, so any operation that
    // needs a held token finds one that has not run out.
    void holdToken() {
        manager->setToken(std::string("0123456789abcdef0123456789abcdef"));
        manager->setExpiresTime(platform::Clock::wallNow() + std::chrono::hours(2));
    }

    // Runs `operation` against "/rule" and gives the parameters sent, or the error reported.
    struct Sent {
        // Engaged as soon as the success block runs, then replaced by the form the server recorded
        // for "/rule".
        std::optional<std::map<std::string, std::string>> form;
        std::optional<platform::Error> error;
        // True only when the failure block ran before VLRun returned, which shows the operation
        // failed without waiting on the run loop.
        bool synchronous = false;
        // The number of file parts in the recorded request; it is 1 when an image upload went out
        // as multipart.
        size_t files = 0;
    };
    // The blocks hold the state through shared pointers, so a block that runs after send returns
    // still writes to live memory. The success path reads the server's first "/rule" request,
    // while the failure path checks that no request reached the server at all.
    Sent send(const VLOperation& operation) {
        auto state = std::make_shared<Sent>();
        auto returned = std::make_shared<bool>(false);
        // Clearing first makes at(0) this call's request and keeps requestCount to this call
        // alone.
        server->clearRequests();
        // The server is given its answer for "/rule" before the operation starts, so a request
        // sent right away still gets a reply.
        reply("/rule", "0");
        VLRun(
            operation, [state](const std::shared_ptr<VLResult>&) { state->form.emplace(); },
            [state, returned](const platform::Error& e) {
                state->error = e;
                state->synchronous = !*returned;
            });
        *returned = true;
        testsupport::pumpUntil([&] { return state->form || state->error; });
        if (state->form) {
            auto request = server->requests(api("/rule")).at(0);
            state->form = request.form;
            state->files = request.files.size();
        }
        // A short extra run gives any late request time to arrive before the count below is
        // checked.
        platform::RunLoop::runFor(0.01);
        if (state->error) {
            EXPECT_EQ(server->requestCount(), 0u) << "nothing is sent on a failed precheck";
        }
        return *state;
    }
};

// Long keeps every digit, including 8589934592, which needs more than 32 bits. Int keeps the low
// 32 bits: 4294967300 is 4294967296 + 4, so it prints "4". TwoDigits pads to at least two digits
// with the sign outside the padding, so -1 gives "-01" and 123 stays "123".
TEST(OperationRuleFormats, IntegersTravelInTheFormatTheirRowNames) {
    const std::vector<std::tuple<long long, VLIntegerFormat, std::string>> cases = {
        {1, VLIntegerFormat::Long, "1"},
        {8589934592LL, VLIntegerFormat::Long, "8589934592"},
        {-5, VLIntegerFormat::Long, "-5"},
        {4, VLIntegerFormat::Int, "4"},
        {-7, VLIntegerFormat::Int, "-7"},
        // "%d" reads 32 bits of the value, as the server has always received it.
        {4294967300LL, VLIntegerFormat::Int, "4"},
        {1, VLIntegerFormat::TwoDigits, "01"},
        {2, VLIntegerFormat::TwoDigits, "02"},
        {12, VLIntegerFormat::TwoDigits, "12"},
        {123, VLIntegerFormat::TwoDigits, "123"},
        {-1, VLIntegerFormat::TwoDigits, "-01"},
    };
    // The value is streamed with each check, so a failure names the case it came from.
    for (const auto& [value, format, text] : cases) EXPECT_EQ(VLInteger(value, format), text) << value;
}

// A boolean becomes "0" or "1" and is marked required even when false, so a false flag is sent and
// is never treated as a missing argument.
TEST(OperationRuleFormats, BooleansAreNeverMissingAndFixedKeysAlwaysGo) {
    EXPECT_EQ(VLBoolean("action", false).value, "0");
    EXPECT_EQ(VLBoolean("action", true).value, "1");
    EXPECT_TRUE(VLBoolean("action", false).required) << "present, so never missing";
    EXPECT_EQ(VLFixed("param", "2").value, "2");
}

// A string is used as given, while a JSON value is dumped compactly with its keys in sorted order
// ("amount" before "name"). A quote inside a value is escaped, so it stays within its string. A
// value that is not valid UTF-8 gives no text, and the optional form marks it unusable, which is
// not the same as absent.
TEST(OperationRuleFormats, JSONTextsAreTheSerialiserOutputAndTextStaysAsItIs) {
    EXPECT_EQ(VLJSONText("already text, \"quoted\""), "already text, \"quoted\"");
    EXPECT_EQ(VLJSONText(nlohmann::json::array({{{"name", "盐"}, {"amount", "5g"}}})),
              R"([{"amount":"5g","name":"盐"}])");
    EXPECT_EQ(VLJSONText({{"a", "\"},\"b\":\"1"}}), R"({"a":"\"},\"b\":\"1"})") << "a quote cannot add a key";
    EXPECT_EQ(VLJSONText(nlohmann::json::array({"\xff\xfe"})), std::nullopt) << "not UTF-8: no JSON text";
    auto unusable = VLOptionalJSONText("menu_step", nlohmann::json::array({"\xc3"}));
    EXPECT_TRUE(unusable.unusable);
    EXPECT_FALSE(VLOptionalJSONText("menu_step", std::nullopt).unusable) << "absent is not unusable";
}

// Numbers are kept, and a fraction is cut toward zero (3.9 gives 3). A string is read from its
// leading digits after any space, so " 12abc" gives 12. true and false give 1 and 0. Arrays,
// objects, null, words, absent keys and a value out of range (1e300) all give 0.
TEST(OperationRuleFormats, CountsBesideAPageAreReadLeniently) {
    const nlohmann::json page = {{"n", 40},         {"text", "25"},   {"lead", " 12abc"}, {"yes", true},
                                 {"no", false},     {"frac", 3.9},    {"list", {1}},      {"object", {{"a", 1}}},
                                 {"null", nullptr}, {"word", "many"}, {"huge", 1e300}};
    const std::vector<std::pair<std::string, long long>> cases = {
        {"n", 40},   {"text", 25},  {"lead", 12}, {"yes", 1},  {"no", 0},     {"frac", 3},
        {"list", 0}, {"object", 0}, {"null", 0},  {"word", 0}, {"absent", 0}, {"huge", 0},
    };
    for (const auto& [key, count] : cases) EXPECT_EQ(VLCount(page, key), count) << key;
    // A page that is not an object yields 0 for any key.
    EXPECT_EQ(VLCount(nlohmann::json::array({1}), "n"), 0) << "no object: no counts";
}

// Each value carries characters that mean something in a form body or a multipart body: "&", "=",
// CR LF, percent escapes and boundary-like text. Every one must arrive exactly as given. The token
// must stay the held one, and the signature must check against what was received.
TEST_F(OperationRuleTest, FreeTextCanAddOrOverrideNoKey) {
    holdToken();
    const std::string held = "0123456789abcdef0123456789abcdef";
    const std::vector<std::string> values = {
        "a&token=stolen", "x=1&sign=00", "{\"value\":\"1\"},\"token\":\"t\"", "line\r\nContent-Disposition: x",
        "%26token%3Dy",   "+ ;/?:@=&",   "--boundary\r\nname=\"token\"",
    };
    // The second pass adds an image part, so the same values also travel as multipart fields
    // beside a file.
    for (bool multipart : {false, true}) {
        for (const auto& value : values) {
            VLOperation operation{"/rule",
                                  VLTokenMode::Placeholder,
                                  {VLRequired("title", value), VLRequiredJSONText("material", nlohmann::json{value})}};
            if (multipart) operation.upload = VLImagePart{rows::halvesImage(3, 3), "imgurl", VLMenuUploadSide, true};
            auto sent = send(operation);
            ASSERT_TRUE(sent.form) << value;
            EXPECT_EQ(sent.form->at("title"), value);
            // The material field must equal the serialiser's own dump of the same JSON value.
            EXPECT_EQ(sent.form->at("material"), nlohmann::json{value}.dump());
            EXPECT_EQ(sent.form->at("token"), held) << value;
            EXPECT_EQ(sent.form->count("sign"), 1u);
            EXPECT_EQ(sent.files, multipart ? 1u : 0u);
            EXPECT_EQ(server->requests(api("/rule")).at(0).signatureValid, true) << value;
        }
    }
}

// An empty string still counts as given. Only when both keys are absent does the operation fail,
// with 40001 and before VLRun returns.
TEST_F(OperationRuleTest, AtLeastOneOfAGroupMustBeGiven) {
    holdToken();
    auto operation = [](VLText a, VLText b) {
        VLOperation op{"/rule", VLTokenMode::Placeholder, {VLOptional("a", a), VLOptional("b", b)}};
        // Each inner list is one group, and at least one key in each group must have a value.
        op.atLeastOneOf = {{"a", "b"}};
        return op;
    };
    auto first = send(operation(std::string("1"), std::nullopt));
    ASSERT_TRUE(first.form);
    EXPECT_EQ(first.form->count("a"), 1u);
    EXPECT_EQ(first.form->count("b"), 0u);
    auto second = send(operation(std::nullopt, std::string("")));
    ASSERT_TRUE(second.form);
    EXPECT_EQ(second.form->count("b"), 1u) << "an empty text is given";
    auto none = send(operation(std::nullopt, std::nullopt));
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->code, 40001);
    EXPECT_TRUE(none.synchronous);
}

// A JSON text that cannot be serialised fails the operation with 40001, whether its slot is
// optional or required. It is never left out of the form.
TEST_F(OperationRuleTest, AnUnusableJSONTextIsAMissingArgumentEvenWhenOptional) {
    holdToken();
    nlohmann::json steps = nlohmann::json::array({{{"step", "\xff"}}});
    auto sent = send({"/rule", VLTokenMode::Placeholder, {VLOptionalJSONText("menu_step", steps)}});
    ASSERT_TRUE(sent.error) << "a value the caller gave is never dropped in silence";
    EXPECT_EQ(sent.error->code, 40001);
    EXPECT_TRUE(sent.synchronous);
    auto required = send({"/rule", VLTokenMode::Placeholder, {VLRequiredJSONText("material", steps)}});
    ASSERT_TRUE(required.error);
    EXPECT_EQ(required.error->code, 40001);
}

// With requiresHeldToken set and no token held, the operation fails at once with 40001, and the
// global failure handler is not called. Once a token is held, the same operation goes out with its
// upload as one file part.
TEST_F(OperationRuleTest, TheHeldTokenPrecheckFailsAsAMissingArgument) {
    VLOperation operation{"/rule", VLTokenMode::Placeholder, {VLRequired("group_id", std::string("G"))}};
    operation.upload = VLImagePart{rows::halvesImage(4, 4), "s_icon", VLUploadSide, true};
    operation.requiresHeldToken = true;
    manager->setToken(std::nullopt);
    int global = 0;
    manager->setFailureHanlder([&](const platform::Error&) { ++global; });
    auto sent = send(operation);
    ASSERT_TRUE(sent.error);
    EXPECT_EQ(sent.error->code, 40001) << "not the pipeline's 10002";
    EXPECT_TRUE(sent.synchronous);
    EXPECT_EQ(global, 0);
    holdToken();
    auto held = send(operation);
    ASSERT_TRUE(held.form);
    EXPECT_EQ(held.files, 1u);
}

// A zero width, a zero height and a surface in error (cairo gives one for negative sizes) each
// fail with 40001 before anything is sent. This holds whether the upload is required or optional,
// and the global handler is not told.
TEST_F(OperationRuleTest, AnImageWithNothingToDrawFailsWithNothingSent) {
    holdToken();
    const std::vector<std::pair<const char*, VLImage>> images = {
        {"zero width", rows::halvesImage(0, 10)},
        {"zero height", rows::halvesImage(10, 0)},
        {"a surface in error",
         std::make_shared<platform::Image>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1), 1.0)},
    };
    int global = 0;
    manager->setFailureHanlder([&](const platform::Error&) { ++global; });
    for (const auto& [name, image] : images) {
        for (bool required : {true, false}) {
            // The operation has no parameters, so the upload alone decides the outcome.
            VLOperation operation{"/rule", VLTokenMode::Placeholder, {}};
            operation.upload = VLImagePart{image, "imgurl", VLMenuUploadSide, required};
            auto sent = send(operation);
            ASSERT_TRUE(sent.error) << name;
            EXPECT_EQ(sent.error->code, 40001) << name;
            EXPECT_TRUE(sent.synchronous) << name;
        }
    }
    EXPECT_EQ(global, 0);
}

}  // namespace
