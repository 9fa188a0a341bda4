// The cloud as a process, spoken to over real sockets by clients that misbehave: stopped while it
// starts, held up by connections that say nothing or stop half-way, sent forms of every size.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/RawConnections.h"

using localcloudtest::md5;
using nlohmann::json;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

namespace {

std::string code(const json& reply) { return reply.value("result_code", reply.dump()); }

// Posts `body` in chunks, without declaring its length.
std::string postChunked(const localcloudtest::Peers& peers, const std::string& path, const std::string& body) {
    httplib::SSLClient client("127.0.0.1", peers.cloudPort());
    client.set_ca_cert_path(peers.caFile().c_str());
    client.enable_server_certificate_verification(true);
    auto response = client.Post(
        path.c_str(),
        [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset < body.size()) {
                sink.write(body.data() + offset, std::min<std::size_t>(64 * 1024, body.size() - offset));
            } else {
                sink.done();
            }
            return true;
        },
        "application/x-www-form-urlencoded");
    if (!response) return "transport error " + httplib::to_string(response.error());
    return code(json::parse(response->body, nullptr, false));
}

bool endsWithin(testsupport::ChildProcess& process, milliseconds limit) {
    auto deadline = SteadyClock::now() + limit;
    while (process.running()) {
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

TEST(CloudStartUp, SigtermAtAnyMomentOfStartUpEndsTheCloudWithinASecond) {
    testsupport::TempDir state("cloud-sigterm");
    int trials = 0;
    auto start = [&](int port) {
        return std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{LOCALCLOUD_BINARY, "--state", state.path() + "/state", "--port",
                                     std::to_string(port), "--broker-port",
                                     std::to_string(testsupport::freeLoopbackPort())},
            state.path() + "/cloud-" + std::to_string(trials++) + ".log");
    };
    // How long this build takes from start to listening, its certificates made.
    milliseconds startUp{0};
    for (int i = 0; i < 2; ++i) {
        int port = testsupport::freeLoopbackPort();
        auto began = SteadyClock::now();
        auto cloud = start(port);
        ASSERT_TRUE(testsupport::waitForPort(port));
        startUp = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - began);
        ASSERT_EQ(cloud->stop(), 0);
    }

    // Stops spread over the whole start-up and a little beyond it.
    constexpr int kSteps = 16;
    for (int step = 0; step <= kSteps + 2; ++step) {
        auto delay = startUp * step / kSteps;
        auto cloud = start(testsupport::freeLoopbackPort());
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(cloud->pid(), SIGTERM), 0);
        EXPECT_TRUE(endsWithin(*cloud, milliseconds(1000)))
            << "SIGTERM " << delay.count() << " ms after the start (start-up takes " << startUp.count() << " ms)";
    }
}

// A damaged state folder is a reason to stop, said as such, never an abort.
TEST(CloudStartUp, DamagedCertificateAuthorityEndsTheCloudWithItsReason) {
    testsupport::TempDir state("cloud-damaged");
    std::filesystem::create_directories(state.path() + "/state");
    for (const char* file : {"/state/ca.pem", "/state/ca.key"}) std::ofstream(state.path() + file) << "not a PEM\n";
    testsupport::ChildProcess cloud({LOCALCLOUD_BINARY, "--state", state.path() + "/state", "--port",
                                     std::to_string(testsupport::freeLoopbackPort()), "--broker-port",
                                     std::to_string(testsupport::freeLoopbackPort())},
                                    state.path() + "/cloud.log");
    ASSERT_TRUE(endsWithin(cloud, milliseconds(10000)));
    int status = cloud.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    std::ifstream log(state.path() + "/cloud.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ca.key"), std::string::npos) << text;
}

class CloudConnectionsTest : public ::testing::Test {
protected:
    localcloudtest::Peers peers;
};

TEST_F(CloudConnectionsTest, IdleAndHalfSentConnectionsDoNotHoldUpSignedRequests) {
    // Waiting clients are dropped only after 30 s here: an answer that waited for one comes too late.
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "30"});
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> silent;
    for (int i = 0; i < 64; ++i) {
        silent.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort()));
        ASSERT_TRUE(silent.back()->connected());
    }
    const std::string halves[] = {
        "POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Ty",
        "POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 200\r\n\r\naccount=13800000000&pass",
    };
    std::vector<std::unique_ptr<localcloudtest::RawTlsConnection>> halfSent;
    for (int i = 0; i < 8; ++i) {
        halfSent.push_back(std::make_unique<localcloudtest::RawTlsConnection>(peers.cloudPort(), peers.caFile()));
        ASSERT_TRUE(halfSent.back()->established());
        ASSERT_TRUE(halfSent.back()->send(halves[i % 2]));
    }

    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(code(peers.client().post("/user/login", {{"account", "13900000000"}, {"password", md5("x")}})),
                  "20007");
    }
    // Every waiting client is still waiting: no answer above had to wait for one to be dropped.
    for (const auto& connection : silent) EXPECT_TRUE(connection->untouched());
    for (const auto& connection : halfSent) EXPECT_TRUE(connection->open());
}

// A connection holds no worker while it waits: with two workers, many more connections than that,
// idle in every way a client can be, hold up no request.
TEST_F(CloudConnectionsTest, MoreIdleConnectionsThanWorkersHoldUpNoRequest) {
    peers.startCloud({"--test-endpoints", "1", "--workers", "2", "--read-timeout", "30"});
    const std::string request =
        "POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 7\r\n\r\nx=1&y=2";
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> silent;
    std::vector<std::unique_ptr<localcloudtest::RawTlsConnection>> waiting;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort()));
        ASSERT_TRUE(silent.back()->connected());
        // Handshaken, then nothing; half a request; a whole request answered, then nothing.
        for (const std::string& sent : {std::string(), request.substr(0, 40), request}) {
            waiting.push_back(std::make_unique<localcloudtest::RawTlsConnection>(peers.cloudPort(), peers.caFile()));
            ASSERT_TRUE(waiting.back()->established());
            if (!sent.empty()) {
                ASSERT_TRUE(waiting.back()->send(sent));
            }
            if (sent == request) {
                EXPECT_NE(waiting.back()->receive(10.0).find("\"result_code\""), std::string::npos);
            }
        }
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(code(peers.client().post("/user/login", {{"account", "13900000000"}, {"password", md5("x")}})),
                  "20007");
    }
    for (const auto& connection : silent) EXPECT_TRUE(connection->untouched());
}

// Connections that keep the server waiting go: one that never says anything, one that stops
// half-way through its request, one that never asks again.
TEST_F(CloudConnectionsTest, ConnectionsThatKeepTheServerWaitingAreClosed) {
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "1"});
    localcloudtest::SilentConnection silent(peers.cloudPort());
    localcloudtest::RawTlsConnection halfSent(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(halfSent.send("POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le"));
    localcloudtest::RawTlsConnection done(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(done.send("GET /lookup?bundleId=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_NE(done.receive(10.0).find("resultCount"), std::string::npos);
    auto deadline = SteadyClock::now() + std::chrono::seconds(20);
    while ((silent.untouched() || halfSent.open() || done.open()) && SteadyClock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_FALSE(silent.untouched());
    EXPECT_FALSE(halfSent.open());
    EXPECT_FALSE(done.open());
}

TEST_F(CloudConnectionsTest, FormsAsLargeAsTheOperationsNeedAreAnswered) {
    peers.startCloud();
    std::string log(15 * 1024, 'x');
    EXPECT_EQ(code(peers.client().post("/appnode/save", {{"log", log}})), "0");
    // The signature covers the whole field: a change in its last byte is seen.
    localcloudtest::Params params{{"app_key", localcloudtest::kAppKey}, {"log", log}};
    params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
    params["log"].back() = 'y';
    EXPECT_EQ(code(peers.client().postRaw("/v2.0/appnode/save", params)), "10001");
}

TEST_F(CloudConnectionsTest, BodiesAboveTheLimitAreRefusedAsTooLarge) {
    peers.startCloud({"--max-body", "65536"});
    EXPECT_EQ(code(peers.client().post("/appnode/save", {{"log", std::string(60 * 1024, 'y')}})), "0");
    EXPECT_EQ(code(peers.client().post("/appnode/save", {{"log", std::string(70 * 1024, 'y')}})), "41300");
    // A client that asks first is refused before it sends the body.
    localcloudtest::RawTlsConnection asking(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(
        asking.send("POST /v2.0/appnode/save HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 70000\r\n"
                    "Expect: 100-continue\r\n\r\n"));
    std::string answer = asking.receive(5.0);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"result_code\":\"41300\""), std::string::npos) << answer;
    // Also when the body comes in chunks, without a declared length.
    EXPECT_EQ(postChunked(peers, "/v2.0/appnode/save", "log=" + std::string(70 * 1024, 'y')), "41300");
    EXPECT_EQ(code(peers.client().post("/appnode/save", {{"log", "after"}})), "0");
}

// Every byte of a chunked body counts against the limit: extensions that carry more than the
// data does are no way past it.
TEST_F(CloudConnectionsTest, ChunkExtensionsCountAgainstTheBodyLimit) {
    peers.startCloud({"--max-body", "65536"});
    std::string chunks;
    for (int i = 0; i < 80; ++i) chunks += "1;pad=" + std::string(1000, 'e') + "\r\na\r\n";
    localcloudtest::RawTlsConnection sender(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(sender.send(
        "POST /v2.0/appnode/save HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" +
        chunks + "0\r\n\r\n"));
    std::string answer = sender.receiveUntilClosed(10.0);
    EXPECT_NE(answer.find("\"result_code\":\"41300\""), std::string::npos) << answer;
    EXPECT_FALSE(sender.open());
}

// A head line that ends in a bare LF would be read by the HTTP library as another line than here,
// with the body then taken for a next request: it is refused, and nothing after it is read.
TEST_F(CloudConnectionsTest, AHeadWithABareLineEndIsRefusedAndNothingAfterItRead) {
    peers.startCloud();
    const std::string inner = "GET /lookup?bundleId=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    localcloudtest::RawTlsConnection sender(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(sender.send("POST /v2.0/appnode/save HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: 1\nContent-Length: " +
                            std::to_string(inner.size()) + "\r\n\r\n" + inner));
    std::string answer = sender.receiveUntilClosed(10.0);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"result_code\":\"40000\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("resultCount"), std::string::npos) << answer;
    EXPECT_FALSE(sender.open());
}

// A connection serves its hundredth request, says it is the last, and ends.
TEST_F(CloudConnectionsTest, AConnectionEndsWithItsHundredthRequest) {
    peers.startCloud();
    localcloudtest::RawTlsConnection client(peers.cloudPort(), peers.caFile());
    const std::string request = "GET /lookup?bundleId=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 1; i <= 100; ++i) {
        ASSERT_TRUE(client.send(request)) << "request " << i;
        std::string answer = client.receive(10.0);
        ASSERT_NE(answer.find("resultCount"), std::string::npos) << "request " << i << ": " << answer;
        EXPECT_EQ(answer.find("Connection: close\r\n") != std::string::npos, i == 100) << "request " << i;
    }
    client.send(request);
    EXPECT_EQ(client.receiveUntilClosed(10.0), "");
    EXPECT_FALSE(client.open());
}

TEST_F(CloudConnectionsTest, BodiesAboveTheDefaultLimitAreRefusedAsTooLarge) {
    peers.startCloud();
    EXPECT_EQ(code(peers.client().post("/appnode/save", {{"log", std::string(2 * 1024 * 1024, 'z')}})), "41300");
}

TEST_F(CloudConnectionsTest, HttpLevelErrorsKeepTheirMeaning) {
    peers.startCloud();
    localcloudtest::RawTlsConnection garbled(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(garbled.established());
    ASSERT_TRUE(garbled.send("NOT AN HTTP REQUEST\r\n\r\n"));
    std::string reply = garbled.receive(5.0);
    EXPECT_NE(reply.find("\"result_code\":\"40000\""), std::string::npos) << reply;

    localcloudtest::RawTlsConnection longLine(peers.cloudPort(), peers.caFile());
    ASSERT_TRUE(longLine.send("GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    reply = longLine.receive(5.0);
    EXPECT_NE(reply.find("\"result_code\":\"41400\""), std::string::npos) << reply;

    EXPECT_EQ(code(peers.client().postRaw("/elsewhere", {})), "40400");
}

TEST_F(CloudConnectionsTest, SmntParametersAreServedAtTheRootAsABareArray) {
    peers.startCloud({"--connectpre-first", "7", "--connectpre-second", "42"});
    EXPECT_EQ(peers.client().postRaw("/connectpre.json", {}), json::parse(R"(["7","42"])"));
    // Under the API prefix it is no resource.
    EXPECT_EQ(code(peers.client().postRaw("/v2.0/connectpre.json", {})), "40400");
}

}  // namespace
