// The transport as peers see it: a silent peer holds only its own requests, connections to one
// origin are reused, the trusted authorities are read once per setting, nothing of one request
// carries into the next, and stored crash reports go out one at a time.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/CrashReporter.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VelmoraSDK.h"
#include "tests/support/SdkServerTest.h"
#include "tests/support/SilentPeer.h"

namespace {

class TransportTest : public testsupport::SdkServerTest {
protected:
    void TearDown() override {
        ::unsetenv("VELMORA_REQUEST_TIMEOUT");
        SdkServerTest::TearDown();
    }

    // Posts a signed request and counts its outcome when it comes.
    void post(const std::string& url, int& outcomes) {
        VLIOTTool::postWithURL(
            url, VLParameters{}, [&outcomes](const std::shared_ptr<VLResult>&) { ++outcomes; },
            [&outcomes](const platform::Error&) { ++outcomes; });
    }

    // Posts a signed request and waits for its outcome.
    void postAndWait(const std::string& url) {
        int outcomes = 0;
        post(url, outcomes);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcomes == 1; })) << url;
    }

    // Signs in against the test server; whether it answered within `seconds`.
    bool signInAnswersWithin(double seconds) {
        reply("/user/login", "0", {{"access_token", std::string(32, 'a')}, {"expires_in", "7200"}});
        bool signedIn = false;
        VLAPI::userLoginWithAccount(
            std::string("13800000000"), std::string("pw"), std::string("86"), [&] { signedIn = true; }, nullptr);
        return testsupport::pumpUntil([&] { return signedIn; }, seconds);
    }

    testsupport::SilentPeer silent;
};

// More requests held by a silent peer than any pool has threads: a sign-in still answers at once.
TEST_F(TransportTest, SilentPeerHoldsOnlyItsOwnRequests) {
    ::setenv("VELMORA_REQUEST_TIMEOUT", "60", 1);
    int outcomes = 0;
    for (int i = 0; i < 16; ++i) post("https://127.0.0.1:" + std::to_string(silent.port()) + "/v2.0/x", outcomes);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return silent.connections() == 16; }, 5.0))
        << "every request reached the peer at once: " << silent.connections();
    EXPECT_TRUE(signInAnswersWithin(3.0)) << "the sign-in waited for the silent peer";
    EXPECT_EQ(outcomes, 0) << "the silent peer's requests are still waiting for their time-out";
}

TEST_F(TransportTest, StoredCrashReportsGoOutOneAtATime) {
    ::setenv("VELMORA_REQUEST_TIMEOUT", "60", 1);
    ::setenv("VELMORA_CRASH_HOST", ("127.0.0.1:" + std::to_string(silent.port())).c_str(), 1);
    std::filesystem::create_directories(platform::CrashReporter::reportsDirectory());
    for (int i = 0; i < 8; ++i) {
        std::ofstream(platform::CrashReporter::reportsDirectory() + "/crash-100" + std::to_string(i) + "-1.txt")
            << "signal 11\ntime 100" << i << "\npid 1\nbacktrace\nframe\n";
    }
    VelmoraSDK::initBugHD(std::string("5c1e0a9b3d7f2486e0b19c4a6d2f8e37"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return silent.connections() >= 1; }, 5.0));
    EXPECT_TRUE(signInAnswersWithin(3.0));
    platform::RunLoop::runFor(0.5);
    EXPECT_EQ(silent.connections(), 1) << "the next report waits for the collector's answer to the last";
    EXPECT_EQ(platform::CrashReporter::storedReports().size(), 8u) << "none was accepted, so all stay";
}

TEST_F(TransportTest, ConnectionsToOneOriginAreReused) {
    testsupport::TestHttpsServer keeping(true);
    ::setenv("VELMORA_CA_FILE", keeping.caFile().c_str(), 1);
    keeping.onJSON("/v2.0/x", {{"result_code", "0"}});
    for (int i = 0; i < 10; ++i) postAndWait(keeping.baseURL() + "/v2.0/x");
    std::set<int> ports;
    for (const auto& request : keeping.requests()) ports.insert(request.remotePort);
    EXPECT_EQ(keeping.requests().size(), 10u);
    EXPECT_EQ(ports.size(), 1u) << "one connection for ten sequential requests";
}

// The test server closes each connection after its reply, so each request makes a new one: the
// authorities are still read from the file only once, and again once when the setting names
// another file.
TEST_F(TransportTest, TrustedAuthoritiesAreReadOncePerSetting) {
    reply("/x", "0");
    std::string copy = dataRoot() + "/ca-copy.pem";
    std::filesystem::copy_file(server->caFile(), copy);
    testsupport::FileOpenCounter first(server->caFile());
    for (int i = 0; i < 5; ++i) {
        postAndWait("/x");
        first.opens();
    }
    EXPECT_EQ(server->requests(api("/x")).size(), 5u);
    EXPECT_EQ(first.opens(), 1);

    testsupport::FileOpenCounter second(copy);
    ::setenv("VELMORA_CA_FILE", copy.c_str(), 1);
    for (int i = 0; i < 3; ++i) {
        postAndWait("/x");
        second.opens();
    }
    EXPECT_EQ(server->requests(api("/x")).size(), 8u);
    EXPECT_EQ(second.opens(), 1);
    EXPECT_EQ(first.opens(), 1);
}

TEST_F(TransportTest, NothingOfOneRequestCarriesIntoTheNext) {
    testsupport::TestHttpsServer keeping(true);
    ::setenv("VELMORA_CA_FILE", keeping.caFile().c_str(), 1);
    keeping.on("/v2.0/x", [](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{200, R"({"result_code":"0"})", "application/json", {{"Set-Cookie", "s=1"}}};
    });
    for (int i = 0; i < 2; ++i) postAndWait(keeping.baseURL() + "/v2.0/x");
    auto second = keeping.requests().at(1);
    EXPECT_EQ(second.headers.count("Cookie"), 0u) << "no cookie engine";
    EXPECT_NE(keeping.requests().at(0).form.at("request_id"), second.form.at("request_id"));
}

}  // namespace
