// The push-message operations, row by row from their table, and the page the message list asks for.
#include "platform/RunLoop.h"
#include "sdk/Model/VLMessage.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Short names keep the rows readable: R marks a required argument, and P is the mode every row in
// this table uses.
const Need R = Need::Required;
const Mode P = Mode::Placeholder;

// Each Row gives a name, the path, the mode, its arguments (the name the lambda reads, the form
// key, the need, and optionally a sample value), the reply shape, and a lambda that calls the SDK
// with the Given values and the Sink's callback.
std::vector<Row> pushMessageRows() {
    return {
        Row{"bind push token",
            "/user/ios_token",
            P,
            {text("ticket", "ticket", R, "a1b2c3")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::userBindiPhoneToken(g.text("ticket"), s.empty(), f);
            }},
        Row{"clear push token",
            "/user/ios_token_clear",
            P,
            {text("ticket", "ticket", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::userCleariPhonePushWithTicket(g.text("ticket"), s.empty(), f);
            }},
        Row{"unbind push token",
            "/user/ios_token_del",
            P,
            {text("ticket", "ticket", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::userUnbindiPhoneToken(g.text("ticket"), s.empty(), f);
            }},
        Row{"pushed messages",
            "/msgpush/list",
            P,
            {integer("page", "page", Need::Always, 3, "3")},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::messagePushListWithPage(g.integer("page"), s.records<VLMessage>(), f);
            }},
    };
}

class PushMessageOperationTest : public OperationRowTest {};

TEST_F(PushMessageOperationTest, PushMessageRows) {
    // The table is rebuilt for each check, so no check sees rows that an earlier check has used.
    checkFullCalls(pushMessageRows());
    checkMissingArguments(pushMessageRows());
    checkOptionalArguments(pushMessageRows());
    checkWithoutToken(pushMessageRows());
    checkReplyShapes(pushMessageRows());
}

TEST_F(PushMessageOperationTest, APageBelowOneIsAskedForAsPageOne) {
    holdToken();
    const std::vector<std::pair<long long, std::string>> pages = {
        {0, "1"}, {-5, "1"}, {1, "1"}, {3, "3"}, {8589934592LL, "8589934592"}};
    for (const auto& [page, sent] : pages) {
        // formOf runs the call and returns the form sent to /msgpush/list. The success callback is
        // nullptr because only the sent form matters here.
        auto form =
            formOf("/msgpush/list", [page](VLErrorBlock f) { VLAPI::messagePushListWithPage(page, nullptr, f); });
        EXPECT_EQ(form["page"], sent) << page;
    }
}

}  // namespace
