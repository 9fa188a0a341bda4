// A soak run of the whole road, bounded to a few minutes: mosquitto with the cloud's plug-in, the
// local cloud, a simulated air cleaner reporting every second, and the SDK's push channel (the
// channel the program uses) signed in as the device's owner. The broker is killed (SIGKILL, by
// process id) and started again, 100 times. After each start the channel must come back; while
// it is up, every status report the broker took from the device must reach the channel's handler.
//
//   push_soak [--cycles 100] [--reports 2]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

#include "localcloud/common/Options.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/ProgramIdentity.h"
#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SdkSignIn.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kMobile = "13800000070";
constexpr const char* kPassword = "soak-pass-7";
constexpr const char* kDevice = "105B0000000000A7";
constexpr const char* kDeviceKey = "device-key-A7";

std::size_t countLines(const std::string& text, const std::string& a, const std::string& b) {
    std::size_t count = 0;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++count;
    }
    return count;
}

// Status reports the broker took from the device after the channel's last connection in this run.
std::size_t reportsSinceChannelConnected(const std::string& log, const std::string& token) {
    auto connected = log.rfind("u'" + token + "'");
    if (connected == std::string::npos) return 0;
    return countLines(log.substr(connected), std::string("Received PUBLISH from ") + kDevice,
                      std::string("'/") + kDevice + "/S00/");
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options(
        "push_soak",
        {
            {"cycles", "", "100", "broker kills and restarts"},
            {"reports", "", "2", "status reports the channel must receive in each broker run before the kill"},
        });
    try {
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    const int cycles = options.getInt("cycles");
    const std::size_t reportsPerRun = std::size_t(std::max(1, options.getInt("reports")));

    testsupport::TempDir dataRoot("push-soak-data");
    platform::ProgramIdentity::set({"push-soak", "push-soak", "PushSoakArchive", "PUSH_SOAK"});
    platform::Paths::setDataRoot(dataRoot.path());
    platform::Bundle::setMainBundlePath(testsupport::sourceDir() + "/app/Resources");
    platform::Locale::setPreferredLanguages({"en-US"});
    platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());

    localcloudtest::Peers peers;
    peers.startRoad(kMobile, kPassword, kDevice, kDeviceKey, {"--report-interval", "1"});
    if (!localcloudtest::signInSdk(kMobile, kPassword)) {
        std::fprintf(stderr, "sign-in failed\n%s", peers.logs().c_str());
        return 1;
    }

    // Main queue only. Each accepted connection is announced on the client's queue before any
    // message of that connection, so a count restarted from there holds that connection's reports.
    std::size_t received = 0;
    std::size_t receivedThisConnection = 0;
    auto connectedObserver = platform::NotificationCenter::defaultCenter()->addObserver(
        VLMqttConnectedNotification,
        [&](const platform::Notification&) { platform::Queue::main()->async([&] { receivedThisConnection = 0; }); });
    VLMqtt::receiveMessage([&](const std::string& topic, const std::shared_ptr<VLHardwareCMD>&) {
        if (topic.rfind(std::string("/") + kDevice + "/S00/", 0) != 0) return;
        ++received;
        ++receivedThisConnection;
    });
    VLMqtt::connect();

    std::vector<double> comebacks;  // seconds from the broker's start to the channel's connection
    int notBack = 0;
    std::size_t lost = 0;
    std::size_t checked = 0;
    auto began = SteadyClock::now();
    auto restarted = SteadyClock::now();
    for (int cycle = 0; cycle <= cycles; ++cycle) {
        if (!platform::RunLoop::runUntil([] { return VLMqtt::isConnected(); }, 30.0)) {
            ++notBack;
            std::fprintf(stderr, "cycle %d: the channel did not come back\n", cycle);
        } else if (cycle > 0) {
            comebacks.push_back(std::chrono::duration<double>(SteadyClock::now() - restarted).count());
        }
        // While the channel is up: wait until it has what the broker took since it connected.
        const std::string token = VLToken::loadToken()->access_token.value_or("");
        std::size_t expected = 0;
        bool caughtUp = platform::RunLoop::runUntil(
            [&] {
                expected = reportsSinceChannelConnected(peers.brokerLog(), token);
                return expected >= reportsPerRun && receivedThisConnection == expected;
            },
            15.0);
        checked += expected;
        if (!caughtUp && expected > receivedThisConnection) {
            lost += expected - receivedThisConnection;
            std::fprintf(stderr, "cycle %d: %zu reports taken by the broker, %zu reached the channel\n", cycle,
                         expected, receivedThisConnection);
        }
        if (cycle == cycles) break;
        peers.killBroker();
        platform::RunLoop::runUntil([] { return !VLMqtt::isConnected(); }, 10.0);
        peers.startBroker();
        restarted = SteadyClock::now();
    }
    double minutes = std::chrono::duration<double>(SteadyClock::now() - began).count() / 60.0;
    std::printf(
        "%d broker kills in %.1f minutes; the channel came back %zu times (%d not), median %.2f s, "
        "p99 %.2f s, longest %.2f s after the broker's start\n",
        cycles, minutes, comebacks.size(), notBack, percentile(comebacks, 0.5), percentile(comebacks, 0.99),
        comebacks.empty() ? 0.0 : *std::max_element(comebacks.begin(), comebacks.end()));
    std::printf(
        "status reports taken by the broker while the channel was up: %zu; reached the channel: %zu; lost: "
        "%zu (all reports received: %zu)\n",
        checked, checked - lost, lost, received);
    VLMqtt::receiveMessage(nullptr);
    VLMqtt::disconnect();
    platform::RunLoop::runFor(0.2);
    return notBack == 0 && lost == 0 ? 0 : 1;
}
