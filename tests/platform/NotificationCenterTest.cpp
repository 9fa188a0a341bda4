/*
 * Checks how the notification center delivers. Observers of a name run in the order they were
 * added, with the post's user info, and resetting a token ends its observer. An observer removed
 * while a post is under way is skipped for the rest of that post. An object filter passes only
 * posts from that sender, and observers may be added from several threads at once.
 */
#include <thread>

#include "platform/NotificationCenter.h"
#include "tests/support/TestSupport.h"

using namespace platform;

TEST(NotificationCenterTest, DeliversInRegistrationOrderWithUserInfoAndStopsWhenTheTokenGoes) {
    auto center = std::make_shared<NotificationCenter>();
    std::vector<std::string> calls;
    // The tokens must be kept: a, b and other stay registered only while their tokens live.
    auto a = center->addObserver(
        "countdown", [&](const Notification& n) { calls.push_back("a" + n.userInfo.value("v", std::string())); });
    auto b = center->addObserver("countdown", [&](const Notification&) { calls.push_back("b"); });
    auto other = center->addObserver("pause", [&](const Notification&) { calls.push_back("pause"); });

    // The user info's v reaches a as a1; the pause observer isn't called for countdown.
    center->post("countdown", nullptr, {{"v", "1"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b"}));

    calls.clear();
    a.reset();
    center->post("countdown");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    // Once a's token is gone, only b is left on countdown.
    EXPECT_EQ(center->observerCount("countdown"), 1u);
}

TEST(NotificationCenterTest, ObserverRemovedDuringADeliveryIsNotCalledAfterwards) {
    auto center = std::make_shared<NotificationCenter>();
    std::unique_ptr<ObserverToken> second;
    int secondCalls = 0;
    // first resets second's token during the post; second, added later, would otherwise run right
    // after it.
    auto first = center->addObserver("n", [&](const Notification&) { second.reset(); });
    second = center->addObserver("n", [&](const Notification&) { ++secondCalls; });
    center->post("n");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, ObjectFilterAndObserversAddedFromOtherThreads) {
    auto center = std::make_shared<NotificationCenter>();
    auto sender = std::make_shared<int>(1);
    auto stranger = std::make_shared<int>(2);
    int fromSender = 0;
    auto token = center->addObserver(
        "n", [&](const Notification&) { ++fromSender; }, sender);
    // The filter compares sender objects, so stranger's post is skipped even though the name
    // matches.
    center->post("n", stranger);
    center->post("n", sender);
    EXPECT_EQ(fromSender, 1);

    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<ObserverToken>> tokens(8);
    std::atomic<int> calls{0};
    for (int i = 0; i < 8; ++i) {
        // Each thread writes only its own slot of tokens, which is sized beforehand so the vector
        // never reallocates.
        threads.emplace_back([&, i] { tokens[i] = center->addObserver("m", [&](const Notification&) { ++calls; }); });
    }
    for (auto& t : threads) t.join();
    center->post("m");
    EXPECT_EQ(calls, 8);
}
