// The screens of an opened air cleaner when live updates stop: once the push channel has been down
// past its first reconnect attempts, the main screen and every tab say that what they show is not
// live and refuse commands with those words; when the channel is back the open screen asks for the
// device's state, and the line goes with the device's first word (a status record, an online word,
// or the cloud's refusal of the query because the device is offline, which leaves the screen in its
// offline state). A link that blips is asked again without a word to the person.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "app/Classes/Control/LHLiveFeed.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

constexpr const char* kNotLive = "No live updates: reconnecting";
// The broker's answer "server unavailable": the client tries again a second later, for ever.
constexpr uint8_t kUnavailable = 3;

class LiveUpdatesTest : public ControlScreenTest {
protected:
    // The broker refuses the client from now on and drops its link; returns once the channel is down.
    void stopPushes() {
        peer.setConnackCode(kUnavailable);
        peer.dropClient();
        ASSERT_TRUE(pumpUntil([] { return !VLMqtt::isConnected(); }));
    }
    // The broker takes the client again: returns once the channel is up and the screens were told.
    void resumePushes() {
        peer.setConnackCode(0);
        ASSERT_TRUE(linkBackWithin(10));
    }
    // The client tries again a second of the test's clock after it saw its link end, which it may see
    // a moment after the test does: the clock moves on in small steps until the link is back, at
    // most `seconds` of it. Whether it came back.
    bool linkBackWithin(double seconds) {
        for (double moved = 0; moved < seconds; moved += kStep) {
            advance(kStep);
            if (testsupport::pumpUntil([] { return VLMqtt::isConnected(); }, 0.3)) {
                // The channel's report of it reaches the screens through the main queue.
                platform::RunLoop::runFor(0.1);
                platform::RunLoop::drain();
                return true;
            }
        }
        return false;
    }
    static constexpr double kStep = 0.25;
    // What a screen's line says, none while it is hidden.
    static std::optional<std::string> line(const std::weak_ptr<platform::Label>& notice) {
        auto label = notice.lock();
        if (!label || label->isHidden()) return std::nullopt;
        return label->text();
    }
    // The power tab of an opened device, live, once the main screen's status query has arrived.
    std::shared_ptr<LHPowerVC> openPowerTab() {
        openRecord("5", fields());
        showMain();
        auto area = openTab(5);
        if (!waitForLink() || !waitForSent(1)) return nullptr;
        return area->powerVC;
    }
    size_t queriesSince(size_t mark) const {
        auto all = sent();
        return static_cast<size_t>(
            std::count(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end(), kStatusQuery));
    }
};

// The main screen, then every tab, while the broker refuses the phone: nothing for the grace period,
// then the line on whichever screen is in front, every command refused with its words and nothing
// sent, the readings dimmed; back, the state is asked for and the line stays until the device
// answers; then commands go again.
TEST_F(LiveUpdatesTest, EveryScreenSaysItsStateIsNotLiveUntilTheDeviceIsHeardAgain) {
    openRecord("5", fields({{9, "4B"}}));
    showMain();
    ASSERT_TRUE(waitForLink());
    ASSERT_TRUE(waitForSent(1));
    stopPushes();
    advance(LHLiveFeed::kGraceSeconds - 1);
    EXPECT_EQ(line(main->offlineNotice), std::nullopt) << "its first reconnect attempts are waited for";
    EXPECT_TRUE(LHLiveFeed::isLive());
    advance(1.5);
    EXPECT_EQ(line(main->offlineNotice), kNotLive) << "the main screen, in front";
    EXPECT_FALSE(LHLiveFeed::isLive());

    auto area = openTab(4);
    struct Tab {
        int index;
        std::function<std::weak_ptr<platform::Label>()> notice;
        std::function<void()> act;
    };
    const Tab tabs[] = {
        {3, [&] { return area->smartModelVC->offlineNotice; },
         [&] { ASSERT_TRUE(tap(area->smartModelVC->smartBtn.lock())); }},
        {4, [&] { return area->powerVC->offlineNotice; }, [&] { ASSERT_TRUE(tap(area->powerVC->powerBtn.lock())); }},
        {2, [&] { return area->windSpeedVC->offlineNotice; },
         [&] { ASSERT_TRUE(tap(area->windSpeedVC->speedBtn.lock())); }},
        {0, [&] { return area->funcionVC->offlineNotice; },
         [&] { ASSERT_TRUE(tap(area->funcionVC->liziImage.lock())); }},
        {1, [&] { return area->timingVC->offlineNotice; }, [&] { ASSERT_TRUE(tap(area->timingVC->pauseBtn.lock())); }},
    };
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.index);
        tapTab(area, tab.index);
        advance(1.5);
        EXPECT_EQ(line(tab.notice()), kNotLive);
        settle();
        size_t before = sent().size();
        tab.act();
        EXPECT_EQ(hudMessage(), kNotLive);
        settle();
        EXPECT_EQ(sentSince(before), std::vector<Control>{}) << "refused on the screen";
        advance(1.5);
    }
    EXPECT_EQ(area->powerVC->textLB.lock()->text(), kNotLive);
    EXPECT_LT(area->powerVC->powerBtn.lock()->alpha(), 1.0);
    EXPECT_LT(area->smartModelVC->PM25LB.lock()->alpha(), 1.0);

    // Back, on the power tab: the state is asked for; until the device's word the line stays.
    tapTab(area, 4);
    advance(1.5);
    size_t before = sent().size();
    resumePushes();
    ASSERT_TRUE(waitForSent(before + 1));
    EXPECT_EQ(sent().back(), kStatusQuery);
    EXPECT_EQ(line(area->powerVC->offlineNotice), kNotLive);
    deliver(statusTopic(fields({{0, "0"}})));
    EXPECT_EQ(line(area->powerVC->offlineNotice), std::nullopt);
    EXPECT_EQ(area->powerVC->textLB.lock()->text(), "Tap to switch on") << "the state the device reported";
    EXPECT_EQ(area->powerVC->powerBtn.lock()->alpha(), 1.0);
    before = sent().size();
    ASSERT_TRUE(tap(area->powerVC->powerBtn.lock()));
    ASSERT_TRUE(waitForControl({"01", "1"}, before));
    // Every screen is live again as it comes into view.
    for (const auto& tab : tabs) {
        tapTab(area, tab.index);
        EXPECT_EQ(line(tab.notice()), std::nullopt) << tab.index;
    }
    ASSERT_TRUE(tapBack(area->timingVC));
    EXPECT_EQ(line(main->offlineNotice), std::nullopt);
}

// The words that end a time without live updates: an online word ends it as a status record does;
// the cloud refusing the query because the device is offline leaves the screen offline, which the
// device's online word then ends. A query nobody answers is asked again, and so is one the cloud
// refused, for a while.
TEST_F(LiveUpdatesTest, TheFirstWordOfTheDeviceEndsTheWait) {
    auto power = openPowerTab();
    ASSERT_TRUE(power);

    // An online word.
    stopPushes();
    advance(LHLiveFeed::kGraceSeconds + 1);
    ASSERT_EQ(line(power->offlineNotice), kNotLive);
    size_t before = sent().size();
    resumePushes();
    ASSERT_TRUE(waitForSent(before + 1));
    // Unanswered: asked again, and again, while the line stays.
    advance(LHLiveFeed::kAskAgainSeconds + 0.5);
    ASSERT_TRUE(waitForSent(before + 2));
    EXPECT_EQ(queriesSince(before), 2u);
    EXPECT_EQ(line(power->offlineNotice), kNotLive);
    deliver(onlineTopic(true));
    EXPECT_EQ(line(power->offlineNotice), std::nullopt);
    advance(LHLiveFeed::kAskAgainSeconds * 2);
    settle();
    EXPECT_EQ(queriesSince(before), 2u) << "nothing more asked once the device was heard";

    // The cloud refuses the query: the device is offline.
    stopPushes();
    advance(LHLiveFeed::kGraceSeconds + 1);
    ASSERT_EQ(line(power->offlineNotice), kNotLive);
    reply("/sensor/control", "20004");
    before = sent().size();
    resumePushes();
    ASSERT_TRUE(waitForSent(before + 1));
    EXPECT_TRUE(pumpUntil([&] { return line(power->offlineNotice) == "The device is offline"; }));
    EXPECT_FALSE(LHDeviceStatus::sharedDeviceStatus()->isOnlind);
    EXPECT_EQ(power->textLB.lock()->text(), "The device is offline");
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    EXPECT_EQ(hudMessage(), "The device is offline");
    // That is the cloud's word: it may hear of the device back a moment after the device said so,
    // before the phone could hear it. It is asked again now and then for a while, then no more.
    advance(LHLiveFeed::kAskAgainSeconds + 0.5);
    ASSERT_TRUE(waitForSent(before + 2));
    EXPECT_EQ(line(power->offlineNotice), "The device is offline");
    for (double t = 0; t < LHLiveFeed::kRecheckSeconds; t += 1) advance(1);
    settle();
    size_t asked = queriesSince(before);
    EXPECT_GE(asked, static_cast<size_t>(LHLiveFeed::kRecheckSeconds / LHLiveFeed::kAskAgainSeconds) - 1);
    for (double t = 0; t < LHLiveFeed::kRecheckSeconds; t += 1) advance(1);
    settle();
    EXPECT_EQ(queriesSince(before), asked) << "asked only for a while";
    reply("/sensor/control", "0");
    deliver(onlineTopic(true));
    EXPECT_EQ(line(power->offlineNotice), std::nullopt);
    EXPECT_EQ(power->textLB.lock()->text(), "Tap to switch off");

    // Refused, then the cloud catches up: its answer brings the device's status, and the asking ends.
    advance(1.5);
    reply("/sensor/control", "20004");
    before = sent().size();
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    ASSERT_TRUE(pumpUntil([&] { return line(power->offlineNotice) == "The device is offline"; }));
    reply("/sensor/control", "0");
    advance(LHLiveFeed::kAskAgainSeconds + 0.5);
    ASSERT_TRUE(waitForSent(before + 2));
    EXPECT_EQ(sent().back(), kStatusQuery);
    deliver(onlineTopic(true));
    deliver(statusTopic(fields()));
    advance(LHLiveFeed::kAskAgainSeconds * 3);
    settle();
    EXPECT_EQ(sent().size(), before + 2) << "nothing asked once the device was heard";
}

// The cloud's answer to a question asked before the device's own online word is older than the word:
// a refusal that arrives after the word leaves the screen online.
TEST_F(LiveUpdatesTest, ARefusalOlderThanTheDevicesWordLeavesTheScreenOnline) {
    testsupport::LogCapture log;
    auto power = openPowerTab();
    ASSERT_TRUE(power);
    // The next command is held at the cloud until the word has been heard, then refused.
    std::promise<void> release;
    auto released = release.get_future().share();
    auto asked = std::make_shared<std::atomic<bool>>(false);
    server->on("/v2.0/sensor/control", [released, asked](const testsupport::ReceivedRequest&) {
        *asked = true;
        released.wait_for(std::chrono::seconds(20));
        return testsupport::HttpsReply{200, R"({"result_code":"20004","result_message":""})"};
    });
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    ASSERT_TRUE(pumpUntil([&] { return asked->load(); }));
    deliver(onlineTopic(true));
    release.set_value();
    ASSERT_TRUE(pumpUntil([&] {
        auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("控制失败") != std::string::npos; });
    })) << "the command failed";
    EXPECT_TRUE(LHDeviceStatus::sharedDeviceStatus()->isOnlind);
    EXPECT_EQ(line(power->offlineNotice), std::nullopt);
    EXPECT_EQ(power->textLB.lock()->text(), "Tap to switch off");
}

// A link that is lost and back within the grace period shows nothing, yet the state is asked for
// again: pushes may have been missed meanwhile.
TEST_F(LiveUpdatesTest, ALinkBackWithinTheGracePeriodIsAskedAgainQuietly) {
    openRecord("5", fields());
    showMain();
    ASSERT_TRUE(waitForLink());
    ASSERT_TRUE(waitForSent(1));
    advance(LHLiveFeed::kLookSeconds);
    size_t before = sent().size();
    peer.dropClient();
    ASSERT_TRUE(pumpUntil([] { return !VLMqtt::isConnected(); }));
    // The client's next attempt, within the grace period.
    ASSERT_TRUE(linkBackWithin(LHLiveFeed::kGraceSeconds - 2 * LHLiveFeed::kLookSeconds));
    ASSERT_TRUE(waitForSent(before + 1));
    EXPECT_EQ(sent().back(), kStatusQuery);
    advance(LHLiveFeed::kGraceSeconds + 1);
    EXPECT_EQ(line(main->offlineNotice), std::nullopt);
    EXPECT_TRUE(LHLiveFeed::isLive());
    EXPECT_FALSE(hudMessage());
}

// Back on the device list nothing is followed: the channel going down and coming back asks nothing
// and leaves every state live.
TEST_F(LiveUpdatesTest, NothingIsWatchedOnceTheDevicesScreensAreGone) {
    openRecord("5", fields());
    showMain();
    ASSERT_TRUE(waitForLink());
    ASSERT_TRUE(waitForSent(1));
    ASSERT_TRUE(tap(main->backButton.lock()));
    advance(1);
    ASSERT_NE(navigation->topViewController(), main);
    size_t before = sent().size();
    stopPushes();
    advance(LHLiveFeed::kGraceSeconds + 1);
    EXPECT_TRUE(LHLiveFeed::isLive());
    resumePushes();
    advance(LHLiveFeed::kAskAgainSeconds + 1);
    settle();
    EXPECT_EQ(sent().size(), before);
}

}  // namespace
