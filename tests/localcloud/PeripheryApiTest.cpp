// What the cloud offers beyond sign-in and devices, spoken to with the test's own signing client:
// the app-store lookup and store page, update checks, feedback (stored), pushed messages and the
// market text.
#include <gtest/gtest.h>
#include <httplib.h>

#include "localcloud/cloud/FeedbackStore.h"
#include "tests/support/LocalCloudPeers.h"

using localcloudtest::Params;
using nlohmann::json;

namespace {

constexpr const char* kDevice = "105B0000000000A1";

std::string code(const json& reply) { return reply.value("result_code", "<none>"); }

class PeripheryApiTest : public ::testing::Test {
protected:
    // Each test starts its own cloud with test endpoints, a published store version whose notes
    // hold angle brackets, and a market text.
    void SetUp() override {
        peers.startCloud({"--test-endpoints", "1", "--store-version", "1.2.0", "--store-notes", "Quieter <night> mode",
                          "--market-text", "滤网八折"});
    }
    localcloudtest::CloudClient& cloud() { return peers.client(); }

    std::unique_ptr<httplib::SSLClient> client() { return clientOf(peers); }
    // Static so a test can also reach a second cloud; the client checks the server certificate
    // against the test CA file.
    static std::unique_ptr<httplib::SSLClient> clientOf(localcloudtest::Peers& cloudPeers) {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", cloudPeers.cloudPort());
        c->set_ca_cert_path(cloudPeers.caFile().c_str());
        c->enable_server_certificate_verification(true);
        return c;
    }

    // Creates an account with the device bound to it and returns the sign-in token.
    std::string signIn() { return cloud().makeAccountWithDevice("13800000001", "pw-123456", kDevice, "device-key-A1"); }

    localcloudtest::Peers peers;
};

TEST_F(PeripheryApiTest, TheStoreLookupPublishesTheConfiguredVersion) {
    auto c = client();
    auto found = c->Get("/lookup?bundleId=com.tolvane.aircleaner");
    ASSERT_TRUE(found);
    auto reply = json::parse(found->body);
    EXPECT_EQ(reply["resultCount"], 1);
    ASSERT_EQ(reply["results"].size(), 1u);
    const auto& result = reply["results"][0];
    EXPECT_EQ(result["bundleId"], "com.tolvane.aircleaner");
    EXPECT_EQ(result["version"], "1.2.0");
    EXPECT_EQ(result["releaseNotes"], "Quieter <night> mode");
    // trackViewUrl points back at this cloud; cutting the prefix lets the same client fetch the
    // page by path.
    std::string page = result["trackViewUrl"];
    std::string prefix = "https://127.0.0.1:" + std::to_string(peers.cloudPort());
    ASSERT_EQ(page.rfind(prefix, 0), 0u) << page;
    auto shown = c->Get(page.substr(prefix.size()));
    ASSERT_TRUE(shown);
    // The store page escapes the notes as HTML, so <night> shows as &lt;night&gt;.
    EXPECT_NE(shown->body.find("Quieter &lt;night&gt; mode"), std::string::npos) << shown->body;

    auto other = c->Get("/lookup?bundleId=com.example.other");
    ASSERT_TRUE(other);
    // Another bundle id gets an empty results array.
    EXPECT_EQ(json::parse(other->body)["results"], json::array());
}

TEST_F(PeripheryApiTest, NothingPublishedMeansNoResults) {
    // A second cloud started without store options publishes nothing.
    localcloudtest::Peers bare;
    bare.startCloud();
    auto c = clientOf(bare);
    auto found = c->Get("/lookup?bundleId=com.tolvane.aircleaner");
    ASSERT_TRUE(found);
    EXPECT_EQ(json::parse(found->body), json({{"resultCount", 0}, {"results", json::array()}}));
}

TEST_F(PeripheryApiTest, UpdateChecks) {
    // 1.0.3 is older than 1.2.0, so an update is offered with the published version.
    auto older = cloud().post("/update/app", {{"version_code", "1.0.3"}, {"os", "ios"}});
    ASSERT_EQ(code(older), "0") << older.dump();
    EXPECT_EQ(older["result_data"]["update"], 1);
    EXPECT_EQ(older["result_data"]["version"], "1.2.0");
    // Versions compare part by part as numbers, so 1.10 against 1.2.0 compares 10 with 2.
    auto same = cloud().post("/update/app", {{"version_code", "1.10"}, {"os", "ios"}});
    EXPECT_EQ(same["result_data"]["update"], 0) << "1.10 is newer than 1.2.0";
    // Without version_code the reply is 40001.
    EXPECT_EQ(code(cloud().post("/update/app", {{"os", "ios"}})), "40001");

    // Before signIn creates the account and binds the device, a firmware check on it gives 20001.
    EXPECT_EQ(code(cloud().post("/update/hardware", {{"device_id", kDevice}})), "20001");
    signIn();
    auto firmware = cloud().post("/update/hardware", {{"device_id", kDevice}});
    ASSERT_EQ(code(firmware), "0") << firmware.dump();
    EXPECT_EQ(firmware["result_data"]["device_id"], kDevice);
}

TEST_F(PeripheryApiTest, FeedbackIsStored) {
    // An empty token gives 10002.
    EXPECT_EQ(code(cloud().post("/suggestion/type_list", {{"token", ""}})), "10002");
    auto token = signIn();
    auto types = cloud().post("/suggestion/type_list", {{"token", token}});
    ASSERT_EQ(code(types), "0");
    EXPECT_EQ(types["result_data"].size(), 4u);
    // Type 0 is refused with 40002, and feedback without content with 40001.
    EXPECT_EQ(code(cloud().post("/suggestion/add", {{"token", token}, {"content", "x"}, {"type", "0"}})), "40002");
    EXPECT_EQ(code(cloud().post("/suggestion/add", {{"token", token}, {"type", "2"}})), "40001");
    auto added = cloud().post("/suggestion/add",
                              {{"token", token}, {"content", "风速切换太慢"}, {"type", "2"}, {"email", "a@b.cn"}});
    ASSERT_EQ(code(added), "0") << added.dump();

    // The stored feedback is read straight from the cloud's SQLite file under its state directory.
    localcloud::FeedbackStore store(peers.stateDir() + "/state/feedback.sqlite");
    auto all = store.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].content, "风速切换太慢");
    EXPECT_EQ(all[0].type, 2);
    EXPECT_EQ(all[0].email, "a@b.cn");
    // The entry is tied to the account behind the token.
    EXPECT_TRUE(all[0].accountId);
}

TEST_F(PeripheryApiTest, LongFeedbackIsCutWhereACharacterBegins) {
    auto token = signIn();
    // 1,999 bytes, then characters of three bytes: the limit falls inside the first of them.
    const std::string content = std::string(1999, 'a') + "风速风速";
    // 63 bytes, then a two-byte character: the email limit falls inside it, so only the 63 ASCII
    // bytes are kept.
    const std::string email = std::string(63, 'e') + "é";
    ASSERT_EQ(
        code(cloud().post(
            "/suggestion/add",
            {{"token", token}, {"content", content}, {"type", "1"}, {"email", email}, {"mobile", "13800000001"}})),
        "0");
    localcloud::FeedbackStore store(peers.stateDir() + "/state/feedback.sqlite");
    auto all = store.all();
    ASSERT_EQ(all.size(), 1u);
    // A cut at the byte limit would leave part of a character, so the cut moves back to where that
    // character begins, leaving 1999 bytes.
    EXPECT_EQ(all[0].content, std::string(1999, 'a'));
    EXPECT_EQ(all[0].email, std::string(63, 'e'));
    EXPECT_EQ(all[0].mobile, "13800000001");
}

TEST_F(PeripheryApiTest, PushedMessagesAndTheMarketText) {
    auto token = signIn();
    // Page 1 holds a single message, Welcome; page 2 is empty.
    auto first = cloud().post("/msgpush/list", {{"token", token}, {"page", "1"}});
    ASSERT_EQ(code(first), "0");
    ASSERT_EQ(first["result_data"].size(), 1u);
    EXPECT_EQ(first["result_data"][0]["title"], "Welcome");
    EXPECT_EQ(cloud().post("/msgpush/list", {{"token", token}, {"page", "2"}})["result_data"], json::array());

    // The market call is signed over app_key, company_id and timestamp with the app secret.
    Params params = {
        {"app_key", localcloudtest::kAppKey}, {"company_id", "105B"}, {"timestamp", "2026-01-01 00:00:00"}};
    params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
    auto c = client();
    auto market = c->Post("/v2.0/common/market", httplib::Params(params.begin(), params.end()));
    ASSERT_TRUE(market);
    // The market text comes back as plain text, not inside the JSON envelope.
    EXPECT_EQ(market->body, "滤网八折");
    EXPECT_EQ(market->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    // Only sign changes, so the signature alone decides the different answer.
    params["sign"] = "00";
    auto unsigned_ = c->Post("/v2.0/common/market", httplib::Params(params.begin(), params.end()));
    ASSERT_TRUE(unsigned_);
    EXPECT_EQ(code(json::parse(unsigned_->body)), "10001") << "an envelope when the signature is wrong";
}

}  // namespace
