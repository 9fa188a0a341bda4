// The cloud's server in the test's own process, on a loopback port: how its listener treats
// connections, and the signature and token rules on every operation, on a clock the test sets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "localcloud/cloud/CloudServer.h"
#include "localcloud/cloud/DemoAccount.h"
#include "localcloud/cloud/DeviceBridge.h"
#include "localcloud/cloud/Store.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/RawConnections.h"
#include "tests/support/SocketProbe.h"

using localcloudtest::md5;
using localcloudtest::Params;

namespace {

constexpr std::int64_t kStart = 1'800'000'000;

localcloud::CloudConfig configIn(const std::string& stateDir) {
    localcloud::CloudConfig config;
    config.stateDir = stateDir;
    config.port = testsupport::freeLoopbackPort();
    config.appKeys = localcloud::kDefaultAppKeys;
    config.tokenLifetime = 7200;
    config.refreshWindow = 86400;
    return config;
}

localcloud::DemoAccount demoAccount(const std::string& mobile) {
    localcloud::DemoAccount demo;
    demo.mobile = mobile;
    demo.password = "pw";
    demo.deviceId = "105B0000000000A1";
    demo.deviceKey = "device-key-A1";
    return demo;
}

// A clock that keeps whoever reads it waiting while it is held: a request whose handler reads the
// time keeps its worker until the test lets it go.
class HeldClock {
public:
    std::int64_t read() {
        std::unique_lock lock(mutex_);
        ++readers_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        return kStart;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
        readers_ = 0;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Whether a reader came since the clock was held.
    bool waitForReader(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return readers_ > 0; });
    }

private:
    std::mutex mutex_;  // guards everything below: workers read the clock while the test holds it
    std::condition_variable changed_;
    bool held_ = false;
    int readers_ = 0;
};

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class CloudServerTest : public ::testing::Test {
protected:
    std::string code(const std::string& path, Params params) {
        params["app_key"] = localcloudtest::kAppKey;
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        return sent(path, params);
    }
    std::string sent(const std::string& path, const Params& params) {
        auto reply = nlohmann::json::parse(
            server.handle(path, localcloud::Parameters(params.begin(), params.end()), "127.0.0.1"));
        return reply.value("result_code", "<none>");
    }
    std::string login() {
        Params params{{"account", "13800000020"}, {"password", md5("pw")}, {"app_key", localcloudtest::kAppKey}};
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        auto reply = nlohmann::json::parse(server.handle("/user/login", {params.begin(), params.end()}, "127.0.0.1"));
        return reply["result_data"].value("access_token", "");
    }

    testsupport::TempDir dir{"cloud-server-test"};
    std::atomic<std::int64_t> clock{kStart};
    localcloud::Store store{dir.path() + "/cloud.sqlite", [this] { return clock.load(); }};
    localcloud::DeviceBridge bridge{store, "127.0.0.1", 1};  // never started: no broker here
    localcloud::CloudConfig config = configIn(dir.path());
    localcloud::CloudServer server{config, store, bridge};
};

TEST_F(CloudServerTest, ListenerSendsRepliesAtOnceAndQueuesBurstsOfConnections) {
    std::thread serving([this] { server.listen(); });
    ASSERT_TRUE(testsupport::waitForPort(config.port));

    int client = testsupport::connectToLoopback(config.port);
    ASSERT_GE(client, 0);
    // The server's end of this connection: Nagle's rule off, or each reply's second TLS record
    // waits for the client's delayed acknowledgement.
    auto noDelay = testsupport::acceptedNoDelay(config.port, client);
    ASSERT_TRUE(noDelay.has_value()) << "the accepted connection was not found";
    EXPECT_TRUE(*noDelay);
    EXPECT_GE(testsupport::listenBacklog(config.port).value_or(0), 128);
    ::close(client);

    server.stop();
    serving.join();
}

// The process's every descriptor in use (its limit lowered after the server set its ceiling on
// connections by it): the accept of a new client fails for want of one. The connection that has
// kept the server waiting longest is closed to make one, and the new client is taken.
TEST_F(CloudServerTest, AnAcceptWithoutADescriptorClosesTheLongestWaitingConnectionForIt) {
    localcloud::CloudConfig waiting = config;
    waiting.port = testsupport::freeLoopbackPort();
    waiting.transport.readTimeout = 60;
    localcloud::CloudServer patient{waiting, store, bridge};
    std::thread serving([&patient] { patient.listen(); });
    ASSERT_TRUE(testsupport::waitForPort(waiting.port));
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<localcloudtest::SilentConnection>(waiting.port));
        ASSERT_TRUE(silent.back()->connected());
        ASSERT_TRUE(testsupport::acceptedNoDelay(waiting.port, silent.back()->fd()).has_value());
    }

    // Every descriptor number below the lowered limit taken but one, which the new client takes.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(highest) + 4;
    std::vector<int> filling;
    auto restore = [&] {
        for (int fd : filling) ::close(fd);
        filling.clear();
        ::setrlimit(RLIMIT_NOFILE, &before);
    };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filling.push_back(fd);
    if (filling.empty() || errno != EMFILE) {
        restore();
        FAIL() << "the descriptors could not be filled";
    }
    ::close(filling.back());
    filling.pop_back();
    localcloudtest::SilentConnection newcomer(waiting.port);
    bool oldestClosed = newcomer.connected();
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         oldestClosed && silent.front()->untouched() && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    oldestClosed = oldestClosed && !silent.front()->untouched();
    // Its descriptor here makes room for the probe of the newcomer's end there.
    silent.front().reset();
    bool newcomerTaken = oldestClosed && testsupport::acceptedNoDelay(waiting.port, newcomer.fd()).has_value();
    restore();
    EXPECT_TRUE(newcomer.connected());
    EXPECT_TRUE(oldestClosed);
    EXPECT_TRUE(newcomerTaken);
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_TRUE(silent[i]->untouched()) << "connection " << i;

    patient.stop();
    serving.join();
}

// A connection handed to a worker is served, not waiting, and is never closed to make room: with
// the one connection the listener keeps held in a request's handler, a new connection finds no
// room and is closed at once, and the one being served gets its answer.
TEST_F(CloudServerTest, AConnectionBeingServedIsNeverClosedToMakeRoom) {
    HeldClock held;
    localcloud::Store heldStore{dir.path() + "/held.sqlite", [&held] { return held.read(); }};
    localcloud::DeviceBridge heldBridge{heldStore, "127.0.0.1", 1};
    localcloud::CloudConfig full = config;
    full.port = testsupport::freeLoopbackPort();
    full.testEndpoints = true;
    full.transport.maxConnections = 1;
    full.transport.readTimeout = 60;  // nothing is closed for taking its time
    localcloud::CloudServer cloud{full, heldStore, heldBridge};
    std::thread serving([&cloud] { cloud.listen(); });
    auto end = [&] {
        held.release();
        cloud.stop();
        serving.join();
    };
    // The port's probe may still hold the one place a moment, being closed by a worker.
    std::unique_ptr<localcloudtest::RawTlsConnection> served;
    bool connected = testsupport::waitForPort(full.port) &&
                     waitUntil(
                         [&] {
                             served =
                                 std::make_unique<localcloudtest::RawTlsConnection>(full.port, dir.path() + "/ca.pem");
                             return served->established() && served->open();
                         },
                         std::chrono::seconds(10));
    if (!connected) {
        end();
        FAIL() << "no connection to the cloud";
    }

    held.hold();
    bool sent = served->send(
        "POST /local/clock/advance HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\nseconds=0");
    bool inHandler = sent && held.waitForReader(std::chrono::seconds(10));
    // The only connection is in a worker's hands: the newcomer finds no room.
    localcloudtest::SilentConnection newcomer(full.port);
    bool newcomerClosed =
        inHandler && newcomer.connected() && waitUntil([&] { return !newcomer.untouched(); }, std::chrono::seconds(5));
    held.release();
    std::string answer = inHandler ? served->receive(10.0) : "";
    end();

    ASSERT_TRUE(inHandler) << "the request never reached its handler";
    EXPECT_TRUE(newcomerClosed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"result_code\":\"0\""), std::string::npos) << answer;
}

TEST_F(CloudServerTest, StopBeforeListenEndsListenAtOnce) {
    server.stop();
    std::thread serving([this] { EXPECT_TRUE(server.listen()); });
    serving.join();  // would block for ever if the stop had been lost
}

TEST_F(CloudServerTest, EveryRouteRefusesTamperedUnsignedAndExtendedRequests) {
    auto paths = server.routePaths();
    ASSERT_GE(paths.size(), 10u);
    for (const auto& path : paths) {
        Params params{{"app_key", localcloudtest::kAppKey}, {"device_id", "105B0000000000A1"}, {"mobile", "1"}};
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        // Signed right, the request passes the check (and fails later, for want of a token or more).
        EXPECT_NE(sent(path, params), "10001") << path;

        Params tampered = params;
        tampered["device_id"] = "105B0000000000A2";
        EXPECT_EQ(sent(path, tampered), "10001") << path;
        Params unsignedParams = params;
        unsignedParams.erase("sign");
        EXPECT_EQ(sent(path, unsignedParams), "10001") << path;
        Params extended = params;
        extended["token"] = "0123456789ABCDEF0123456789ABCDEF";
        EXPECT_EQ(sent(path, extended), "10001") << path;
        Params otherSecret = params;
        otherSecret["sign"] = localcloudtest::sign(params, "7D2B64E09A1C4F3587E2D60B1C93FA58");
        EXPECT_EQ(sent(path, otherSecret), "10001") << path;
    }
}

TEST_F(CloudServerTest, TokenServesUntilItsExpirySecondAndRefreshesUntilItsWindowEnds) {
    ASSERT_FALSE(localcloud::ensureDemoAccount(store, demoAccount("13800000020")));
    std::string token = login();
    std::string spare = login();
    ASSERT_EQ(token.size(), 32u);
    const std::int64_t expiry = kStart + config.tokenLifetime;
    const std::int64_t windowEnd = expiry + config.refreshWindow;

    clock = expiry - 1;
    EXPECT_EQ(code("/device/list", {{"token", token}}), "0");
    clock = expiry;
    EXPECT_EQ(code("/device/list", {{"token", token}}), "10003");

    clock = windowEnd - 1;
    EXPECT_EQ(code("/user/refresh_token", {{"token", token}}), "0");
    clock = windowEnd;
    EXPECT_EQ(code("/user/refresh_token", {{"token", spare}}), "10013");
}

// The token is checked from memory: a device list is one read of the store.
TEST_F(CloudServerTest, ARequestWithATokenReadsTheStoreOnce) {
    ASSERT_FALSE(localcloud::ensureDemoAccount(store, demoAccount("13800000020")));
    std::string token = login();
    EXPECT_EQ(code("/device/list", {{"token", token}}), "0");
    auto reads = store.readsBegun();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(code("/device/list", {{"token", token}}), "0");
    EXPECT_EQ(store.readsBegun() - reads, 5u);
}

}  // namespace
