// The control road, timed with the real clock: a tap on the power tab's button until the tab shows
// the device's new state, through the whole road on loopback (the SDK signs and posts the control
// over HTTPS to the local cloud, which publishes it to mosquitto with the cloud's plug-in; the
// simulated air cleaner applies it and publishes its status; the broker delivers it to the SDK's
// push channel, whose handler on the main queue changes the tab), and until the headless renderer
// has drawn the frame that shows it. Beside it, in the same run and by turns with the taps, its
// peer: the same control signed and posted on a kept connection (one libcurl handle), plus the bare
// broker round trip (a publish to a plain mosquitto, an echo client that publishes it again, and a
// client whose handler runs on the main queue: two broker hops, as the road's device has). The
// figure is the road until the frame is drawn over the peer's two medians.
//
//   control_road_benchmark [--taps 200] [--round-trips 2000]
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "app/Linux/Identity.h"
#include "localcloud/common/Options.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "sdk/API/VLAPI.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/bench/KeptCurlHandle.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SdkSignIn.h"
#include "tests/support/TestBroker.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kMobile = "13800000080";
constexpr const char* kPassword = "bench-pass-8";
constexpr const char* kDevice = "105B0000000000A8";
constexpr const char* kDeviceKey = "device-key-A8";

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

void report(const char* name, const std::vector<double>& ms) {
    std::printf("%-58s n=%zu  median %.3f ms  p99 %.3f ms\n", name, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.99));
}

// Publish -> mosquitto -> echo client -> mosquitto -> a handler on the main queue, one at a time.
class BareRoundTrip {
public:
    BareRoundTrip() {
        for (auto& c : {sender_, echo_, receiver_}) {
            c->setPort(uint16_t(broker_.port()));
            c->connectToHost(broker_.host(), nullptr);
        }
        // The echo answers on its own queue, as the device answers from its own process.
        std::weak_ptr<MQTTClient> weakEcho = echo_;
        echo_->setMessageHandler([weakEcho](const std::shared_ptr<MQTTMessage>& message) {
            if (auto e = weakEcho.lock()) e->publishData(message->payload, kBack, 0, false, nullptr);
        });
        receiver_->setMessageHandler(
            [this](const std::shared_ptr<MQTTMessage>&) { platform::Queue::main()->async([this] { ++received_; }); });
        platform::RunLoop::runUntil(
            [&] { return sender_->connected() && echo_->connected() && receiver_->connected(); }, 10);
        int subscribed = 0;
        echo_->subscribe(kPing, 0, [&](std::vector<int>) { ++subscribed; });
        receiver_->subscribe(kBack, 0, [&](std::vector<int>) { ++subscribed; });
        platform::RunLoop::runUntil([&] { return subscribed == 2; }, 10);
    }
    ~BareRoundTrip() {
        for (auto& c : {sender_, echo_, receiver_}) c->disconnectWithCompletionHandler(nullptr);
        platform::RunLoop::runFor(0.2);
    }
    // Milliseconds, or a negative number when it did not come back.
    double once() {
        std::size_t before = received_;
        auto start = SteadyClock::now();
        sender_->publishData(std::vector<uint8_t>(64, 'x'), kPing, 0, false, nullptr);
        if (!platform::RunLoop::runUntil([&] { return received_ > before; }, 5.0)) return -1;
        return millisecondsSince(start);
    }

private:
    static constexpr const char* kPing = "/bench/S00/1/ping";
    static constexpr const char* kBack = "/bench/S00/1/back";
    testsupport::TestBroker broker_{{}, false};
    std::shared_ptr<MQTTClient> sender_ = MQTTClient::make("bench-sender");
    std::shared_ptr<MQTTClient> echo_ = MQTTClient::make("bench-echo");
    std::shared_ptr<MQTTClient> receiver_ = MQTTClient::make("bench-receiver");
    std::size_t received_ = 0;  // main queue only
};

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options("control_road_benchmark", {
                                                              {"taps", "", "200", "power taps through the whole road"},
                                                              {"round-trips", "", "2000", "bare broker round trips"},
                                                          });
    try {
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }

    testsupport::TempDir dataRoot("control-road-data");
    platform::ProgramIdentity::set(programIdentity());
    platform::Paths::setDataRoot(dataRoot.path());
    platform::Bundle::setMainBundlePath(testsupport::sourceDir() + "/app/Resources");
    platform::Locale::setPreferredLanguages({"en-US"});
    platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());

    localcloudtest::Peers peers;
    // No drifting reports during the run: every status the tab hears answers a tap.
    peers.startRoad(kMobile, kPassword, kDevice, kDeviceKey, {"--report-interval", "3600"});
    if (!localcloudtest::signInSdk(kMobile, kPassword)) {
        std::fprintf(stderr, "sign-in failed\n%s", peers.logs().c_str());
        return 1;
    }
    VLMqtt::connect();
    if (!platform::RunLoop::runUntil([] { return VLMqtt::isConnected(); }, 20.0)) {
        std::fprintf(stderr, "the push channel did not connect\n%s", peers.logs().c_str());
        return 1;
    }

    // The device opened as the list opens it, the power tab in front as a person gets there.
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->deviceID = kDevice;
    status->typeID = "1";
    status->isOnlind = true;
    auto window = std::make_shared<platform::Window>();
    window->makeKeyAndVisible();
    auto navigation = std::make_shared<LHNavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(navigation);
    auto main = std::make_shared<LHMaincontrollerVC>();
    main->deviceID = kDevice;
    main->type = "1";
    navigation->pushViewController(main, false);
    main->showtabBarWithtag(5);
    auto power = main->tabBarcon->powerVC;
    window->layoutIfNeeded();
    // The main screen's status query has been answered.
    platform::RunLoop::runUntil([&] { return status->s00Array.size() == 16; }, 20.0);
    platform::RunLoop::runFor(0.5);

    // The cloud's answer to each control, to tell the road's parts apart.
    SteadyClock::time_point replied;
    VLAPI::setSuccessHanlder([&](const std::shared_ptr<VLResult>&) { replied = SteadyClock::now(); });

    // The peer's signed control, on the connection one libcurl handle keeps.
    benchsupport::KeptCurlHandle kept(peers.caFile());
    const std::string controlURL = "https://127.0.0.1:" + std::to_string(peers.cloudPort()) + "/v2.0/sensor/control";
    std::string token = peers.client().login(kMobile, kPassword);
    auto postControl = [&](bool on) {
        localcloudtest::Params params{{"token", token},
                                      {"device_id", kDevice},
                                      {"sensor_id", "01"},
                                      {"sensor_type", "1"},
                                      {"control_data", on ? R"({"value":"1"})" : R"({"value":"0"})"},
                                      {"app_key", localcloudtest::kAppKey},
                                      {"company_id", "105B"},
                                      {"format", "json"},
                                      {"timestamp", "2026-12-12 20:00:00"},
                                      {"language", "en-US"}};
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        auto start = SteadyClock::now();
        if (!kept.post(controlURL, benchsupport::formBody(params)) ||
            kept.reply().find(R"("result_code":"0")") == std::string::npos) {
            std::fprintf(stderr, "the cloud refused a control: %s\n", kept.reply().c_str());
            std::exit(1);
        }
        return millisecondsSince(start);
    };
    // The frame a person sees: the window drawn by the headless renderer, at the desktop window's
    // one pixel per point.
    auto size = window->bounds().size;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
    auto drawFrame = [&] {
        cairo_t* cr = cairo_create(frame);
        window->layoutIfNeeded();
        platform::Snapshot::draw(cr, *window, 1.0);
        cairo_destroy(cr);
        cairo_surface_flush(frame);
    };

    // The two are measured by turns, so that both meet the machine in the same state.
    BareRoundTrip bareRoad;
    const int taps = std::max(1, options.getInt("taps"));
    const int roundTripsPerTap = std::max(1, options.getInt("round-trips") / taps);
    std::vector<double> road, drawn, draws, reply, afterReply, bare, posted;
    for (int i = 0; i < taps; ++i) {
        for (int j = 0; j < roundTripsPerTap; ++j) {
            double ms = bareRoad.once();
            if (ms < 0) {
                std::fprintf(stderr, "a round trip did not come back\n");
                return 1;
            }
            bare.push_back(ms);
        }
        // The peer's control switches the device too (the other way): its status is back before
        // the tap, which switches it back.
        auto button = power->powerBtn.lock();
        auto before = button->currentBackgroundImage();
        posted.push_back(postControl(!status->isOn));
        if (!platform::RunLoop::runUntil([&] { return button->currentBackgroundImage() != before; }, 10.0)) {
            std::fprintf(stderr, "control %d: the tab did not change\n%s", i, peers.logs().c_str());
            return 1;
        }
        drawFrame();
        before = button->currentBackgroundImage();
        auto bounds = button->bounds();
        auto centre = button->convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
        auto start = SteadyClock::now();
        replied = {};
        window->tap(centre);
        if (!platform::RunLoop::runUntil([&] { return button->currentBackgroundImage() != before; }, 10.0)) {
            std::fprintf(stderr, "tap %d: the tab did not change\n%s", i, peers.logs().c_str());
            return 1;
        }
        auto shown = SteadyClock::now();
        drawFrame();
        drawn.push_back(millisecondsSince(start));
        road.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        draws.push_back(drawn.back() - road.back());
        if (replied != SteadyClock::time_point{}) {
            reply.push_back(std::chrono::duration<double, std::milli>(replied - start).count());
            afterReply.push_back(std::chrono::duration<double, std::milli>(shown - replied).count());
        }
        // The last reply may come after the new state; let it land before the next turn.
        platform::RunLoop::runUntil([&] { return replied != SteadyClock::time_point{}; }, 5.0);
    }
    cairo_surface_destroy(frame);

    report("control road: tap -> power tab's new state drawn", drawn);
    report("  tap -> the tab's view model shows the new state", road);
    report("  of which tap -> the cloud's reply to the control", reply);
    report("  and the cloud's reply -> the new state shown", afterReply);
    report("  and the new state shown -> its frame drawn", draws);
    report("peer: the control signed and posted on a kept connection", posted);
    report("peer: bare broker round trip (two hops) -> main-queue handler", bare);
    double peer = percentile(posted, 0.5) + percentile(bare, 0.5);
    std::printf("peer (kept POST + bare round trip), medians: %.3f ms\n", peer);
    std::printf("road / peer, medians: drawn %.2f, view model %.2f\n", percentile(drawn, 0.5) / peer,
                percentile(road, 0.5) / peer);
    VLMqtt::disconnect();
    platform::RunLoop::runFor(0.2);
    window->setRootViewController(nullptr);
    return 0;
}
