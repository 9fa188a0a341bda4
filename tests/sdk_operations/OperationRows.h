#pragma once
// Operations described as the tables of their families give them: path, token mode, each argument
// with its key and whether it is required, optional or always sent, and the reply kind. The checks
// below hold every row to the operation rule against the test HTTPS server, which verifies each
// request's signature with its own code. The rows are written from the families' tables, not from
// the code: the call of a row only maps argument names onto the typed function.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Image.h"
#include "sdk/API/VLAPI.h"
#include "tests/support/SdkServerTest.h"

class VLAction;
class VLArticle;
class VLDevice;
class VLFood;
class VLHistoryData;
class VLMessage;
class VLScene;

namespace rows {

enum class Need {
    Required,  // none given (nil, 0 for an integer) fails with 40001 and sends nothing
    Optional,  // none given leaves its key out
    Always,    // cannot be missing (a boolean, a page that is always sent)
};

enum class Kind { Text, Integer, Boolean, Image, JSON };

struct Arg {
    std::string name;  // the argument's name in the selector
    std::string key;   // the parameter it fills ("" for the image, which travels as the file part)
    Need need = Need::Required;
    Kind kind = Kind::Text;
    nlohmann::json given;  // what the call passes
    std::string sent;      // the text expected under `key`
    std::string group;     // names an "at least one of" group of optional arguments
};

Arg text(const std::string& name, const std::string& key, Need need, const std::string& value = "");
Arg integer(const std::string& name, const std::string& key, Need need, long long value, const std::string& sent);
Arg boolean(const std::string& name, const std::string& key, bool value);
Arg image(const std::string& name, Need need = Need::Required);
Arg jsonText(const std::string& name, const std::string& key, Need need, const nlohmann::json& value,
             const std::string& sent);
Arg oneOf(Arg arg, const std::string& group);

// The arguments a row's call passes: every one of the row, except those dropped (nil, 0, no image).
class Given {
public:
    Given(const std::vector<Arg>& args, std::set<std::string> dropped) : args_(args), dropped_(std::move(dropped)) {}
    VLText text(const std::string& name) const;
    long long integer(const std::string& name) const;
    bool boolean(const std::string& name) const;
    VLImage image(const std::string& name) const;
    std::optional<nlohmann::json> json(const std::string& name) const;

private:
    const Arg& arg(const std::string& name) const;
    const std::vector<Arg>& args_;
    std::set<std::string> dropped_;
};

// What a success block received, written as JSON: the empty reply as kEmpty, records as their
// identifiers, a missing record or list as null, a page as [records, counts...].
inline const char* const kEmpty = "<called without argument>";

class Sink {
public:
    explicit Sink(std::function<void(const nlohmann::json&)> got) : got_(std::move(got)) {}
    VLVoidBlock empty() const;
    VLValueBlock value() const;
    template <class R>
    VLRecordBlock<R> record() const;
    template <class R>
    VLRecordListBlock<R> records() const;
    template <class R>
    VLOptionalRecordListBlock<R> optionalRecords() const;
    template <class R>
    VLPagedBlock<R> paged() const;
    template <class R>
    VLPagedTwoCountBlock<R> paged2() const;

private:
    std::function<void(const nlohmann::json&)> got_;
};

// A picture, red on its left half and blue on its right: a picture stretched into a square keeps
// the halves side by side over its whole height, a cropped one would not.
VLImage halvesImage(int width, int height);
// A JPEG decoded to RGB; none when the bytes are no JPEG.
struct DecodedJPEG {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
std::optional<DecodedJPEG> decodeJPEG(const std::string& bytes);

// How a record is told apart in the checks: the identifier its family reads first.
std::string identity(const VLDevice& record);
std::string identity(const VLScene& record);
std::string identity(const VLAction& record);
std::string identity(const VLFood& record);
std::string identity(const VLArticle& record);
std::string identity(const VLMessage& record);
std::string identity(const VLHistoryData& record);
// The JSON object a reply carries for a record of each of these kinds with identifier `id`.
nlohmann::json recordJSON(const std::string& id);

template <class R>
nlohmann::json identities(const VLOptionalRecords<R>& list) {
    if (!list) return nullptr;
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : *list) out.push_back(r ? nlohmann::json(identity(*r)) : nlohmann::json("<null record>"));
    return out;
}

template <class R>
VLRecordBlock<R> Sink::record() const {
    auto got = got_;
    return [got](const std::shared_ptr<R>& r) { got(r ? nlohmann::json(identity(*r)) : nlohmann::json(nullptr)); };
}
template <class R>
VLRecordListBlock<R> Sink::records() const {
    auto got = got_;
    return [got](const VLRecords<R>& list) { got(identities<R>(list)); };
}
template <class R>
VLOptionalRecordListBlock<R> Sink::optionalRecords() const {
    auto got = got_;
    return [got](const VLOptionalRecords<R>& list) { got(identities<R>(list)); };
}
template <class R>
VLPagedBlock<R> Sink::paged() const {
    auto got = got_;
    return [got](const VLOptionalRecords<R>& list, long long count) {
        got(nlohmann::json::array({identities<R>(list), count}));
    };
}
template <class R>
VLPagedTwoCountBlock<R> Sink::paged2() const {
    auto got = got_;
    return [got](const VLOptionalRecords<R>& list, long long first, long long second) {
        got(nlohmann::json::array({identities<R>(list), first, second}));
    };
}

// Reply kinds of the families' tables.
enum class Reply {
    Empty,           // the block takes no argument
    Payload,         // result_data unchanged
    Nil,             // always nil
    Member,          // the member `member` of the payload object
    KeyValueMember,  // the member of an object, or each element's member of a list
    Record,          // one record from the payload object
    Records,         // records from the payload list, always a list
    RecordsOrNil,    // records from the payload list, nil when there is none
    MemberRecords,   // records from the list under "datas", nil when there is none
    Paged,           // records from "datas" and the counts `counts`, in order
    DeviceGroups,    // the devices of every group, flattened
};

enum class Mode { Placeholder, WhenHeld, None };

using Call = std::function<void(const Given&, const Sink&, VLErrorBlock)>;

struct Row {
    Row(std::string name, std::string path, Mode mode, std::vector<Arg> args, Reply reply, Call call)
        : name(std::move(name)),
          path(std::move(path)),
          mode(mode),
          args(std::move(args)),
          reply(reply),
          call(std::move(call)) {}
    // The member a Member or KeyValueMember reply reads.
    Row withMember(std::string key) && {
        member = std::move(key);
        return std::move(*this);
    }
    // The counts a Paged reply hands on, in order.
    Row withCounts(std::vector<std::string> keys) && {
        counts = std::move(keys);
        return std::move(*this);
    }
    // A key the operation always sends with its own value.
    Row withFixed(std::string key, std::string value) && {
        fixed[std::move(key)] = std::move(value);
        return std::move(*this);
    }
    // The file part of an upload and the square its image is drawn into.
    Row withUpload(std::string name, int square) && {
        part = std::move(name);
        side = square;
        return std::move(*this);
    }
    // The upload's own test for a held token.
    Row withHeldTokenPrecheck() && {
        heldTokenRequired = true;
        return std::move(*this);
    }

    std::string name;
    std::string path;
    Mode mode;
    std::vector<Arg> args;
    Reply reply;
    Call call;
    std::string member;
    std::vector<std::string> counts;
    std::map<std::string, std::string> fixed;
    std::string part;
    int side = 250;
    bool heldTokenRequired = false;
};

// Checks of rows against the test server; each reports its failures with the row's name.
class OperationRowTest : public testsupport::SdkServerTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void holdToken();
    void dropToken();

    // Every argument given, a token held: the path, exactly the keys and texts of the row, the held
    // token per mode, the signature, the file part, and what the success block receives.
    void checkFullCalls(const std::vector<Row>& rows);
    // Each required argument missing, alone: 40001 at once, nothing sent, no global handler; with
    // no failure block, nothing at all. Each "at least one of" group wholly missing: the same.
    void checkMissingArguments(const std::vector<Row>& rows);
    // Each optional argument absent, alone: its key is absent and the call goes out. Each member of
    // an "at least one of" group given alone: the call goes out with it. Every text given empty: an
    // empty text is a value, sent as it is.
    void checkOptionalArguments(const std::vector<Row>& rows);
    // No token held: placeholder rows fail with 10002 and send nothing, when-held and no-token rows
    // go out without "token", uploads with their own precheck fail with 40001.
    void checkWithoutToken(const std::vector<Row>& rows);
    // Payloads of other shapes: what each reply kind makes of them, never a failure or a crash; one
    // row of each reply kind of the family.
    void checkReplyShapes(const std::vector<Row>& rows);

    struct Outcome {
        std::optional<nlohmann::json> got;
        std::vector<platform::Error> errors;
        bool synchronous = false;  // reported before the call returned
    };
    // Calls `row` with `dropped` arguments missing and waits for one report (or a short while).
    Outcome run(const Row& row, const std::set<std::string>& dropped, bool withFailureBlock = true, double wait = 10.0);
    std::map<std::string, std::string> ownParameters(const testsupport::ReceivedRequest& request) const;
    // Answers `path` with a success, makes one call and gives the form it sent; a failure reported
    // at once fails the test.
    std::map<std::string, std::string> formOf(const std::string& path, const std::function<void(VLErrorBlock)>& call);

    int globalCalls = 0;
};

}  // namespace rows
