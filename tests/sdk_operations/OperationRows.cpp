/*
 * Runs the row-driven checks of SDK operations against the test server. The Arg builders fill a
 * Row. run calls the row through a Given, which hands over each argument or its missing form, and
 * through a Sink, which turns whatever a success block receives into JSON; both blocks write into
 * one shared Outcome. Each check sets the token state, primes the server's answer for the row's
 * path before calling, then compares the outcome and the recorded request with what
 * fullPayload/fullExpected or shapes/shapeExpected predict from the row's table.
 */
#include "tests/sdk_operations/OperationRows.h"

#include <cairo.h>
#include <turbojpeg.h>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "sdk/Model/VLAction.h"
#include "sdk/Model/VLArticle.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"
#include "sdk/Model/VLHistoryData.h"
#include "sdk/Model/VLMessage.h"
#include "sdk/Model/VLScene.h"

namespace rows {

namespace {

// The token that holdToken installs; checkFullCalls expects this exact text under "token" for
// every row whose mode is not None.
const char* kHeld = "0123456789abcdef0123456789abcdef";
// Parameters every request carries, plus "token", which ownParameters strips so that only an
// operation's own keys remain to compare with expectedParameters.
const std::set<std::string> kCommon = {"app_key",  "company_id", "location",       "format",  "timestamp",  "imei",
                                       "language", "client",     "client_version", "network", "request_id", "sign"};

// The payload a row is answered with in the full call, chosen so that its reply kind has something
// to read, and what the success block must then receive.
nlohmann::json fullPayload(const Row& row) {
    // Empty, Payload and Nil read nothing specific, so they share one generic object.
    switch (row.reply) {
    case Reply::Empty:
    case Reply::Payload:
    case Reply::Nil: return {{"p", "v"}, {"n", {1, 2}}};
    case Reply::Member: return {{row.member, "M"}, {"other", 1}};
    case Reply::KeyValueMember: return {{row.member, {{{"a", 1}}}}, {"other", 1}};
    case Reply::Record: return recordJSON("R1");
    case Reply::Records:
    case Reply::RecordsOrNil: return {recordJSON("R1"), recordJSON("R2")};
    // For Paged with counts {"rows","start"} the reply carries rows as the text "40" and pages as
    // true, and fullExpected predicts [["R1","R2"],40,20], so text and boolean counts must be read
    // as numbers.
    case Reply::MemberRecords: return {{"datas", {recordJSON("R1"), recordJSON("R2")}}};
    case Reply::Paged:
        return {{"datas", {recordJSON("R1"), recordJSON("R2")}}, {"rows", "40"}, {"start", 20}, {"pages", true}};
    // The middle group has no "devices" member; the expected flattened list R1, R2, R3 shows that
    // it must add nothing rather than fail.
    case Reply::DeviceGroups:
        return nlohmann::json::array({{{"devices", {recordJSON("R1"), recordJSON("R2")}}},
                                      {{"name", "no devices"}},
                                      {{"devices", {recordJSON("R3")}}}});
    }
    return nullptr;
}

// Gives what the Sink must report for the payload fullPayload chose; records are written as their
// identifiers, as recordJSON gives each identifier field the same id.
nlohmann::json fullExpected(const Row& row, const nlohmann::json& payload) {
    switch (row.reply) {
    case Reply::Empty: return kEmpty;
    case Reply::Payload: return payload;
    case Reply::Nil: return nullptr;
    case Reply::Member: return "M";
    case Reply::KeyValueMember: return {{{"a", 1}}};
    case Reply::Record: return "R1";
    case Reply::Records:
    case Reply::RecordsOrNil:
    case Reply::MemberRecords: return {"R1", "R2"};
    case Reply::Paged: {
        // Every count a Paged row may ask for, with the number its reply text or value must
        // become. Only the names in row.counts are appended, in row order; .at throws for an
        // unknown name.
        const std::map<std::string, long long> counts = {{"rows", 40}, {"start", 20}, {"pages", 1}};
        auto out = nlohmann::json::array();
        out.push_back(nlohmann::json::array({"R1", "R2"}));
        for (const auto& c : row.counts) out.push_back(counts.at(c));
        return out;
    }
    case Reply::DeviceGroups: return {"R1", "R2", "R3"};
    }
    return nullptr;
}

// Payloads of shapes other than a reply kind reads, each with what every kind makes of it.
struct Shape {
    const char* name;
    // value_or(nullptr) turns the absent case into a null payload.
    std::optional<nlohmann::json> payload;  // none: no result_data at all
};

// A fresh list on each call; checkReplyShapes runs every reply kind through all eight shapes.
std::vector<Shape> shapes() {
    return {
        {"an object without the member", nlohmann::json{{"other", 1}}},
        {"a list of objects", nlohmann::json::array({recordJSON("R1")})},
        {"a list of non-objects", nlohmann::json::array({1, "x", nullptr})},
        {"no result_data", std::nullopt},
        {"a text", nlohmann::json("abc")},
        {"members of other shapes",
         nlohmann::json{{"datas", recordJSON("R1")}, {"rows", {1}}, {"start", {{"a", 1}}}, {"pages", nullptr}}},
        {"groups of other shapes",
         nlohmann::json::array({{{"devices", recordJSON("R1")}}, {{"devices", {1, recordJSON("R2")}}}})},
        {"datas of non-objects",
         nlohmann::json{{"datas", {1, "x"}}, {"rows", "25abc"}, {"start", true}, {"pages", -3.7}}},
    };
}

// Predicts, per reply kind, what the Sink reports for a mismatched shape: never a failure, only
// nulls, empty strings, empty lists or zeros.
nlohmann::json shapeExpected(const Row& row, const Shape& shape) {
    const nlohmann::json data = shape.payload.value_or(nullptr);
    const std::string name = shape.name;
    // The counts of the one shape that carries any: a text with leading digits, a boolean, a
    // fraction.
    const std::map<std::string, long long> lenient = {{"rows", 25}, {"start", 1}, {"pages", -3}};
    switch (row.reply) {
    case Reply::Empty: return kEmpty;
    case Reply::Payload: return data;
    case Reply::Nil: return nullptr;
    case Reply::Member:
        return data.is_object() && data.contains(row.member) ? data.at(row.member) : nlohmann::json(nullptr);
    case Reply::KeyValueMember:
        if (data.is_object()) return data.contains(row.member) ? data.at(row.member) : nlohmann::json(nullptr);
        // Each element of a list yields its member, or null when it lacks one: "a list of objects"
        // gives [null], and "a list of non-objects" gives [null, null, null].
        if (data.is_array()) return nlohmann::json::array_t(data.size(), nullptr);
        return nullptr;
    // Any object reads as a record. Every shape object lacks the identifier fields, and identity
    // falls back to "".
    case Reply::Record: return data.is_object() ? nlohmann::json("") : nlohmann::json(nullptr);
    case Reply::Records:
    case Reply::RecordsOrNil:
        // The lone element carries every identifier, giving ["R1"]; non-object elements are
        // dropped, and the two group objects become records without identifiers, giving ["",""].
        if (name == "a list of objects") return {"R1"};
        if (name == "a list of non-objects") return nlohmann::json::array();
        if (name == "groups of other shapes") return {"", ""};
        // What separates Records from RecordsOrNil: for a payload that is not a list, the first
        // gives an empty list and the second gives null.
        return row.reply == Reply::Records ? nlohmann::json::array() : nlohmann::json(nullptr);
    case Reply::MemberRecords:
        return name == "datas of non-objects" ? nlohmann::json::array() : nlohmann::json(nullptr);
    case Reply::Paged: {
        // Only this shape has a "datas" list, so only here are the records an empty list and the
        // counts read leniently; every other shape yields null records and zero counts.
        bool carries = name == "datas of non-objects";
        auto out = nlohmann::json::array();
        out.push_back(carries ? nlohmann::json::array() : nlohmann::json(nullptr));
        for (const auto& c : row.counts) out.push_back(carries ? lenient.at(c) : 0);
        return out;
    }
    // The first group's "devices" is an object, not a list, so it adds nothing; in the second
    // group the number 1 is skipped and R2 kept.
    case Reply::DeviceGroups: return name == "groups of other shapes" ? nlohmann::json{"R2"} : nlohmann::json::array();
    }
    return nullptr;
}

}  // namespace

// Draws on an ARGB32 surface: the left half is filled red and the right half blue, over the full
// height.
VLImage halvesImage(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return std::make_shared<platform::Image>(surface, 1.0);
}

// Reads the header for the size first, then decompresses into a buffer of width*height*3 RGB
// bytes. The handle is destroyed on both paths before any return.
std::optional<DecodedJPEG> decodeJPEG(const std::string& bytes) {
    tjhandle decoder = tjInitDecompress();
    auto* jpeg = reinterpret_cast<const unsigned char*>(bytes.data());
    DecodedJPEG out;
    int subsampling = 0, colorspace = 0;
    bool ok = tjDecompressHeader3(decoder, jpeg, bytes.size(), &out.width, &out.height, &subsampling, &colorspace) == 0;
    if (ok) {
        // The product is taken in size_t so large sizes do not overflow int.
        out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
        ok = tjDecompress2(decoder, jpeg, bytes.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(decoder);
    if (!ok) return std::nullopt;
    return out;
}

Arg text(const std::string& name, const std::string& key, Need need, const std::string& value) {
    // An empty value means "use a default": text("title", ...) gives and expects "title-value". To
    // give an empty text, checkOptionalArguments overwrites given and sent afterward.
    std::string v = value.empty() ? name + "-value" : value;
    return {name, key, need, Kind::Text, v, v, ""};
}

Arg integer(const std::string& name, const std::string& key, Need need, long long value, const std::string& sent) {
    // The given number and the expected text are separate, so a row can state how the number is
    // written in the form.
    return {name, key, need, Kind::Integer, value, sent, ""};
}

Arg boolean(const std::string& name, const std::string& key, bool value) {
    // Booleans are Need::Always and travel as "1" or "0".
    return {name, key, Need::Always, Kind::Boolean, value, value ? "1" : "0", ""};
}

// An empty key keeps the image out of expectedParameters; the given value is the 1000×400 size
// that Given::image draws.
Arg image(const std::string& name, Need need) { return {name, "", need, Kind::Image, {1000, 400}, "", ""}; }

Arg jsonText(const std::string& name, const std::string& key, Need need, const nlohmann::json& value,
             const std::string& sent) {
    return {name, key, need, Kind::JSON, value, sent, ""};
}

Arg oneOf(Arg arg, const std::string& group) {
    arg.group = group;
    return arg;
}

// Looks the name up linearly; a name the row lacks is a mistake in the row and throws rather than
// passing a default.
const Arg& Given::arg(const std::string& name) const {
    for (const auto& a : args_) {
        if (a.name == name) return a;
    }
    throw std::logic_error("the row has no argument " + name);
}

VLText Given::text(const std::string& name) const {
    // A dropped text reaches the call as no value at all.
    if (dropped_.count(name)) return std::nullopt;
    return arg(name).given.get<std::string>();
}

long long Given::integer(const std::string& name) const {
    // A dropped integer reads as 0, the value that counts as missing for a required integer.
    if (dropped_.count(name)) return 0;
    return arg(name).given.get<long long>();
}

// Booleans cannot be dropped, so the dropped set is not consulted.
bool Given::boolean(const std::string& name) const { return arg(name).given.get<bool>(); }

VLImage Given::image(const std::string& name) const {
    if (dropped_.count(name)) return nullptr;
    const auto& size = arg(name).given;
    // given holds [width, height], so each call draws a fresh picture of that size.
    return halvesImage(size.at(0).get<int>(), size.at(1).get<int>());
}

std::optional<nlohmann::json> Given::json(const std::string& name) const {
    if (dropped_.count(name)) return std::nullopt;
    return arg(name).given;
}

VLVoidBlock Sink::empty() const {
    // Copies the callback into the block, so the block does not depend on the Sink outliving it.
    auto got = got_;
    // A no-argument success is recorded as kEmpty, so it can be told apart from a null value.
    return [got] { got(kEmpty); };
}

VLValueBlock Sink::value() const {
    auto got = got_;
    return [got](const nlohmann::json& v) { got(v); };
}

// Each kind reads its own identifier field; a missing one reads as "", which shapeExpected relies
// on.
std::string identity(const VLDevice& record) { return record.ID.value_or(""); }
std::string identity(const VLScene& record) { return record.scene_id.value_or(""); }
std::string identity(const VLAction& record) { return record.action_id.value_or(""); }
std::string identity(const VLFood& record) { return record.food_menu_id.value_or(""); }
std::string identity(const VLArticle& record) { return record.article_id.value_or(""); }
std::string identity(const VLMessage& record) { return record.title.value_or(""); }
std::string identity(const VLHistoryData& record) { return record.device_id.value_or(""); }

// Sets every kind's identifier field to the same id, so the same object reads as that id whatever
// record kind parses it.
nlohmann::json recordJSON(const std::string& id) {
    return {{"id", id},           {"scene_id", id},   {"action_id", id}, {"food_menu_id", id},
            {"article_id", id},   {"title", id},      {"device_id", id}, {"online", "1"},
            {"create_time", "1"}, {"menu_type", "2"}, {"msg_id", 7}};
}

void OperationRowTest::SetUp() {
    SdkServerTest::SetUp();
    // Both global handlers feed one counter; the checks expect 1 after a sent call and 0 when the
    // call never leaves.
    manager->setFailureHanlder([this](const platform::Error&) { ++globalCalls; });
    manager->setSuccessHanlder([this](const std::shared_ptr<VLResult>&) { ++globalCalls; });
}

void OperationRowTest::TearDown() {
    // The configuration outlives the test; its handlers must not reach this one's counters.
    manager->setFailureHanlder(nullptr);
    manager->setSuccessHanlder(nullptr);
    SdkServerTest::TearDown();
}

void OperationRowTest::holdToken() {
    manager->setToken(std::string(kHeld));
    // Expires two hours after now, so the token counts as held for the whole test.
    manager->setExpiresTime(platform::Clock::wallNow() + std::chrono::hours(2));
}

void OperationRowTest::dropToken() {
    // Clears the expiry as well as the token, leaving no token state at all.
    manager->setToken(std::nullopt);
    manager->setExpiresTime(std::nullopt);
}

OperationRowTest::Outcome OperationRowTest::run(const Row& row, const std::set<std::string>& dropped,
                                                bool withFailureBlock, double wait) {
    // Shared with the blocks, which may outlive this call when a reply comes late.
    struct State {
        Outcome outcome;
        bool returned = false;
    };
    auto state = std::make_shared<State>();
    Given given(row.args, dropped);
    // Counts whether the report came before row.call returned: returned is set only after the
    // call, so a block run inside it marks the outcome synchronous.
    Sink sink([state](const nlohmann::json& got) {
        if (state->outcome.got) ADD_FAILURE() << "success block called twice";
        state->outcome.got = got;
        if (!state->returned) state->outcome.synchronous = true;
    });
    VLErrorBlock failure;
    if (withFailureBlock) {
        failure = [state](const platform::Error& e) {
            state->outcome.errors.push_back(e);
            if (!state->returned) state->outcome.synchronous = true;
        };
    }
    // The blocks may fire inside this call (a precheck failure) or later from the run loop (a
    // server reply).
    row.call(given, sink, failure);
    state->returned = true;
    // Pumps the run loop until a success or an error arrives or wait seconds pass.
    // Missing-argument runs pass 0.0, because their report must already have come.
    testsupport::pumpUntil([&] { return state->outcome.got || !state->outcome.errors.empty(); }, wait);
    return state->outcome;
}

std::map<std::string, std::string> OperationRowTest::ownParameters(const testsupport::ReceivedRequest& request) const {
    std::map<std::string, std::string> own;
    for (const auto& [k, v] : request.form) {
        if (!kCommon.count(k) && k != "token") own[k] = v;
    }
    return own;
}

// Returns an empty map both when a synchronous failure is reported and when no request reached the
// path.
std::map<std::string, std::string> OperationRowTest::formOf(const std::string& path,
                                                            const std::function<void(VLErrorBlock)>& call) {
    server->clearRequests();
    // Any success payload serves; only the sent form matters here.
    reply(path, "0", {{"bar_code", "B"}});
    std::optional<platform::Error> error;
    call([&](const platform::Error& e) { error = e; });
    if (error) {
        ADD_FAILURE() << path << ": " << error->domain;
        return {};
    }
    testsupport::pumpUntil([&] { return server->requestCount() > 0; });
    auto sent = server->requests(api(path));
    return sent.empty() ? std::map<std::string, std::string>{} : sent.at(0).form;
}

static std::map<std::string, std::string> expectedParameters(const Row& row, const std::set<std::string>& dropped) {
    // Fixed keys come first, then every keyed argument not dropped adds its expected text. Image
    // arguments have no key and travel as the file part.
    std::map<std::string, std::string> out = row.fixed;
    for (const auto& a : row.args) {
        if (a.key.empty() || dropped.count(a.name)) continue;
        out[a.key] = a.sent;
    }
    return out;
}

// The distinct "at least one of" group names of the row.
static std::set<std::string> groupsOf(const Row& row) {
    std::set<std::string> groups;
    for (const auto& a : row.args) {
        if (!a.group.empty()) groups.insert(a.group);
    }
    return groups;
}

void OperationRowTest::checkFullCalls(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The token, the request log and the counter are reset for each row, so each row's
        // assertions see only its own call.
        holdToken();
        server->clearRequests();
        globalCalls = 0;
        auto payload = fullPayload(row);
        reply(row.path, "0", payload);
        auto outcome = run(row, {});
        EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors[0].domain);
        EXPECT_FALSE(outcome.synchronous) << "a sent request reports later, on the main queue";
        ASSERT_TRUE(outcome.got);
        EXPECT_EQ(*outcome.got, fullExpected(row, payload)) << "reply kind";
        EXPECT_EQ(globalCalls, 1) << "the global success handler hears the reply";
        auto sent = server->requests(api(row.path));
        ASSERT_EQ(sent.size(), 1u);
        const auto& got = sent[0];
        EXPECT_EQ(got.signatureValid, true);
        // Mode None must never send a token; every other mode must send the held one.
        if (row.mode == Mode::None) {
            EXPECT_EQ(got.form.count("token"), 0u);
        } else {
            EXPECT_EQ(got.form.count("token") ? got.form.at("token") : "<none>", kHeld);
        }
        EXPECT_EQ(ownParameters(got), expectedParameters(row, {}));
        if (row.part.empty()) {
            EXPECT_TRUE(got.files.empty());
            continue;
        }
        ASSERT_EQ(got.files.size(), 1u);
        EXPECT_EQ(got.files[0].name, row.part);
        EXPECT_EQ(got.files[0].fileName, "");
        EXPECT_EQ(got.files[0].contentType, "image/jpeg");
        auto jpeg = decodeJPEG(got.files[0].content);
        ASSERT_TRUE(jpeg);
        // Whatever the given size (1000×400 by default), the uploaded JPEG must be the row's
        // square, 250 unless withUpload sets it.
        EXPECT_EQ(jpeg->width, row.side) << "the square it is drawn into";
        EXPECT_EQ(jpeg->height, row.side);
    }
}

void OperationRowTest::checkMissingArguments(const std::vector<Row>& rows) {
    holdToken();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<std::string, std::set<std::string>>> cases;
        for (const auto& a : row.args) {
            // Each required argument is dropped on its own; group members are not, since a group
            // is checked only when wholly missing.
            if (a.need == Need::Required) cases.push_back({a.name, {a.name}});
        }
        for (const auto& group : groupsOf(row)) {
            std::set<std::string> all;
            for (const auto& a : row.args) {
                if (a.group == group) all.insert(a.name);
            }
            cases.push_back({"all of " + group, all});
        }
        for (const auto& [what, dropped] : cases) {
            SCOPED_TRACE("missing " + what);
            server->clearRequests();
            globalCalls = 0;
            // A wait of 0: the error must arrive before the call returns, so no pumping is needed.
            auto outcome = run(row, dropped, true, 0.0);
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_TRUE(outcome.synchronous) << "before the call returns";
            EXPECT_EQ(outcome.errors[0].code, 40001);
            EXPECT_EQ(outcome.errors[0].domain, "缺少必要参数");
            EXPECT_TRUE(outcome.errors[0].userInfo.is_null());
            EXPECT_FALSE(outcome.got);
            // The same call without a failure block must report nothing, neither an error nor a
            // success.
            auto silent = run(row, dropped, false, 0.0);
            EXPECT_FALSE(silent.got) << "no failure block: nothing at all";
            // Lets any request that was wrongly sent reach the server before the count is checked.
            platform::RunLoop::runFor(0.02);
            EXPECT_EQ(server->requestCount(), 0u) << "nothing sent";
            EXPECT_EQ(globalCalls, 0) << "the global handlers never hear of a missing argument";
        }
    }
}

void OperationRowTest::checkOptionalArguments(const std::vector<Row>& rows) {
    holdToken();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::set<std::string>> cases;
        for (const auto& a : row.args) {
            // An ungrouped optional argument is dropped alone, while a grouped one is kept alone
            // by dropping all its group's other members.
            if (a.need == Need::Optional && a.group.empty()) cases.push_back({a.name});
            if (a.group.empty()) continue;
            // This one of its group alone.
            std::set<std::string> others;
            for (const auto& b : row.args) {
                if (b.group == a.group && b.name != a.name) others.insert(b.name);
            }
            cases.push_back(others);
        }
        // One primed answer serves every case of the row.
        reply(row.path, "0", fullPayload(row));
        for (const auto& dropped : cases) {
            SCOPED_TRACE("without " + *dropped.begin());
            server->clearRequests();
            auto outcome = run(row, dropped);
            EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors[0].domain);
            EXPECT_TRUE(outcome.got);
            auto sent = server->requests(api(row.path));
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(ownParameters(sent[0]), expectedParameters(row, dropped));
            bool imageDropped = false;
            // Dropping any image argument must leave the request without a file part.
            for (const auto& a : row.args) imageDropped |= a.kind == Kind::Image && dropped.count(a.name);
            if (imageDropped) {
                EXPECT_TRUE(sent[0].files.empty());
            }
        }
        // An empty text is a value: it passes the test of a required argument and is sent.
        Row empty = row;
        bool anyText = false;
        for (auto& a : empty.args) {
            if (a.kind != Kind::Text) continue;
            // given and sent both become "", so the expected form carries the empty text under the
            // argument's key.
            a.given = a.sent = "";
            anyText = true;
        }
        if (!anyText) continue;
        SCOPED_TRACE("every text empty");
        server->clearRequests();
        auto outcome = run(empty, {});
        EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors[0].domain);
        auto sent = server->requests(api(row.path));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(ownParameters(sent[0]), expectedParameters(empty, {}));
    }
}

void OperationRowTest::checkWithoutToken(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dropToken();
        server->clearRequests();
        globalCalls = 0;
        reply(row.path, "0", fullPayload(row));
        auto outcome = run(row, {});
        // The upload's own precheck is tested first, so it wins over the row's mode: 40001 before
        // anything is sent, with no global handler called.
        if (row.heldTokenRequired) {
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_TRUE(outcome.synchronous);
            EXPECT_EQ(outcome.errors[0].code, 40001) << "its own precheck, not the pipeline's 10002";
            EXPECT_EQ(globalCalls, 0);
        } else if (row.mode == Mode::Placeholder) {
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_TRUE(outcome.synchronous);
            EXPECT_EQ(outcome.errors[0].code, 10002);
            EXPECT_EQ(outcome.errors[0].domain, "need token");
        } else {
            EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors[0].domain);
            EXPECT_TRUE(outcome.got);
            auto sent = server->requests(api(row.path));
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].form.count("token"), 0u);
            EXPECT_EQ(ownParameters(sent[0]), expectedParameters(row, {}));
            // Skips the nothing-sent checks that follow, which hold only for the two failing
            // branches.
            continue;
        }
        EXPECT_FALSE(outcome.got);
        platform::RunLoop::runFor(0.02);
        EXPECT_EQ(server->requestCount(), 0u) << "nothing sent";
    }
}

void OperationRowTest::checkReplyShapes(const std::vector<Row>& rows) {
    holdToken();
    // Rows of one reply kind share its conversion: the first row of each kind stands for them.
    std::set<std::tuple<Reply, std::string, std::vector<std::string>>> seen;
    for (const auto& row : rows) {
        // Rows are grouped by reply kind, member and counts together, since a different member or
        // count list changes the conversion.
        if (!seen.insert({row.reply, row.member, row.counts}).second) continue;
        SCOPED_TRACE(row.name);
        for (const auto& shape : shapes()) {
            SCOPED_TRACE(shape.name);
            // The "no result_data" shape is answered with a null payload.
            reply(row.path, "0", shape.payload.value_or(nullptr));
            auto outcome = run(row, {});
            EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors[0].domain);
            ASSERT_TRUE(outcome.got);
            EXPECT_EQ(*outcome.got, shapeExpected(row, shape));
        }
    }
}

}  // namespace rows
