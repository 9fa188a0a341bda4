#include "app/Classes/Control/LHLiveFeed.h"

#include <optional>

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/Timer.h"
#include "sdk/Tool/VLMqtt.h"

namespace LHLiveFeed {
namespace {

struct Feed {
    std::weak_ptr<platform::ViewController> screen;
    std::function<void()> redraw;
    bool following = false;
    std::shared_ptr<platform::Timer> looker;
    // When the channel was first seen down while a screen was followed.
    std::optional<double> downSince;
    // The channel was up at some moment while a screen was followed: a connection after that is a
    // reconnection, across which pushes may have been lost.
    bool seenConnected = false;
    // Back after a time not live: waiting for the device's first word.
    bool awaiting = false;
    // Offline on the cloud's word since then: asked again now and then for a while.
    std::optional<double> refusedSince;
    std::optional<double> askedAt;
    // What the followed screen was last told.
    bool toldLive = true;
    std::unique_ptr<platform::ObserverToken> connections;
};

Feed& feed() {
    static Feed* f = new Feed();  // lives for the process, like the push channel it watches
    return *f;
}

void tellIfChanged() {
    auto& f = feed();
    bool live = isLive();
    if (live == f.toldLive) return;
    f.toldLive = live;
    if (f.redraw) f.redraw();
}

void stop() {
    auto& f = feed();
    if (f.looker) f.looker->invalidate();
    f.looker.reset();
    f.screen.reset();
    f.redraw = nullptr;
    f.following = false;
    f.downSince.reset();
    f.seenConnected = false;
    f.awaiting = false;
    f.refusedSince.reset();
    f.askedAt.reset();
    f.toldLive = true;
}

void askForStatus() {
    feed().askedAt = platform::Clock::now();
    LHControlCommand::send(LHDeviceStatus::sharedDeviceStatus()->deviceID, "00", "-1",
                           LHControlCommand::logSuccess("控制成功"), LHControlCommand::logFailure("控制失败"));
}

// The channel has connected (told by the channel itself, after each accepted connection).
void connected() {
    auto& f = feed();
    if (!f.following) return;
    if (!LHControlCommand::onDisplay(f.screen)) return stop();
    double now = platform::Clock::now();
    bool longDown = f.downSince && now - *f.downSince >= kGraceSeconds;
    // A first connection after the screen came into view brings nothing the screen's own status
    // query did not ask for; any later one follows a loss.
    bool reconnection = longDown || f.seenConnected;
    f.downSince.reset();
    f.seenConnected = true;
    if (longDown) f.awaiting = true;
    if (reconnection) askForStatus();
    tellIfChanged();
}

void look() {
    auto& f = feed();
    if (!LHControlCommand::onDisplay(f.screen)) return stop();
    double now = platform::Clock::now();
    // Only the loss is read here: the way back is the channel's own report, which also tells a
    // reconnection that fell between two looks.
    bool connected = VLMqtt::isConnected();
    if (!connected) {
        if (!f.downSince) f.downSince = now;
    } else if (!f.downSince) {
        f.seenConnected = true;
    }
    if (f.refusedSince && now - *f.refusedSince >= kRecheckSeconds) f.refusedSince.reset();
    bool unsure = f.awaiting || f.refusedSince;
    if (unsure && connected && !f.downSince && f.askedAt && now - *f.askedAt >= kAskAgainSeconds) askForStatus();
    tellIfChanged();
}

}  // namespace

void follow(std::weak_ptr<platform::ViewController> screen, std::function<void()> redraw) {
    auto& f = feed();
    if (!f.connections) {
        f.connections = platform::NotificationCenter::defaultCenter()->addObserver(
            VLMqttConnectedNotification,
            [](const platform::Notification&) { platform::Queue::main()->async(connected); });
    }
    f.screen = std::move(screen);
    f.redraw = std::move(redraw);
    if (f.following) return;
    // A screen of the open device comes into view after the list: the watch starts afresh.
    f.following = true;
    if (VLMqtt::isConnected()) {
        f.seenConnected = true;
    } else {
        f.downSince = platform::Clock::now();
    }
    f.toldLive = true;
    f.looker = platform::Timer::scheduled(kLookSeconds, true, [](const std::shared_ptr<platform::Timer>&) { look(); });
}

bool isLive() {
    const auto& f = feed();
    if (!f.following) return true;
    if (f.awaiting) return false;
    return !(f.downSince && platform::Clock::now() - *f.downSince >= kGraceSeconds);
}

void heard() {
    auto& f = feed();
    f.refusedSince.reset();
    if (!f.awaiting) return;
    f.awaiting = false;
    f.askedAt.reset();
    tellIfChanged();
}

void refusedAsOffline(const std::string& deviceID, unsigned long sentAt) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (status->deviceID != deviceID || LHOnlineRecord::heardSince(deviceID, sentAt)) return;
    // No passing message of its own: a command the person gave says why it failed, and the line
    // says it for the status queries.
    bool wasOnline = status->isOnlind;
    LHOnlineRecord::record(deviceID, false);
    auto& f = feed();
    if (f.following) {
        double now = platform::Clock::now();
        // A refusal that changes what the screens believe starts the while of asking again: one
        // of a device thought online, or the answer to the question after a time not live. The
        // refusals of the questions asked meanwhile do not make it longer.
        if (wasOnline || f.awaiting) f.refusedSince = now;
        f.askedAt = now;
    }
    f.awaiting = false;
    f.toldLive = isLive();
    if (f.redraw) f.redraw();
}

}  // namespace LHLiveFeed
