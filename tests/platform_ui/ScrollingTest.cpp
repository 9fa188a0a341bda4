// Dragging content with a finger: the delegate's view of a drag, paging, the pull-to-refresh header.
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::ScrollView;

class Journal : public platform::ScrollViewDelegate {
public:
    void scrollViewDidScroll(const std::shared_ptr<ScrollView>& s) override { offsets.push_back(s->contentOffset()); }
    void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) override { events.push_back("begin"); }
    void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>&, bool decelerate) override {
        events.push_back(decelerate ? "end, settling" : "end");
    }
    void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>&) override { events.push_back("settled"); }
    std::vector<std::string> events;
    std::vector<Point> offsets;
};

class ScrollingTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        root = vc->view();
        scroll = std::make_shared<ScrollView>(Rect{0, 100, 300, 200});
        scroll->setScrollDelegate(journal);
        root->addSubview(scroll);
    }
    // Drags between two points of what shows (the bounds move with the content).
    void dragShown(Point from, Point to, int steps = 8, const std::function<void()>& hold = nullptr) {
        Point o = scroll->bounds().origin;
        drag(scroll, {o.x + from.x, o.y + from.y}, {o.x + to.x, o.y + to.y}, steps, hold);
    }
    std::shared_ptr<platform::View> root;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(ScrollingTest, TheContentFollowsTheFingerWithinItsEnds) {
    scroll->setContentSize({900, 200});
    dragShown({250, 100}, {50, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{200, 0}));
    EXPECT_EQ(journal->events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(journal->offsets.empty());
    EXPECT_FALSE(scroll->isDragging());

    // Past the end the content stops at its last page; the other way at its first.
    dragShown({290, 100}, {0, 100});
    dragShown({290, 100}, {0, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{600, 0}));
    dragShown({0, 100}, {290, 100}, 4);
    dragShown({0, 100}, {290, 100}, 4);
    dragShown({0, 100}, {290, 100}, 4);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    // A content that fits does not move, and a few points of movement are no drag.
    journal->events.clear();
    scroll->setContentSize({300, 200});
    dragShown({250, 100}, {50, 100});
    dragShown({100, 100}, {106, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(journal->events.empty());
}

TEST_F(ScrollingTest, PagingSettlesOnTheNearestPageWhenTheFingerLifts) {
    scroll->setContentSize({1500, 200});
    scroll->setPagingEnabled(true);
    struct Case {
        double from, to;
        double page;
    };
    // A little more than half a page moves on; a little less goes back.
    for (auto c : {Case{290, 130, 1}, Case{290, 150, 1}, Case{200, 30, 2}, Case{10, 290, 1}}) {
        dragShown({c.from, 100}, {c.to, 100});
        EXPECT_EQ(scroll->contentOffset().x, c.page * 300) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(journal->events.back(), "settled");
    scroll->setScrollEnabled(false);
    dragShown({290, 100}, {10, 100});
    EXPECT_EQ(scroll->contentOffset().x, 300);
}

// As on the phone, a finger that moves off a button inside a scroll view scrolls and presses
// nothing; a wobble within the slop is still a press.
TEST_F(ScrollingTest, ADragStartingOnAButtonScrollsInsteadOfPressing) {
    scroll->setContentSize({900, 200});
    auto button = std::make_shared<platform::Button>(Rect{0, 0, 300, 100});
    int taps = 0;
    auto owner = std::make_shared<int>();
    button->addTarget(
        owner, [&](const std::shared_ptr<platform::Control>&) { ++taps; }, platform::ControlEventTouchUpInside);
    scroll->addSubview(button);
    drag(button, {250, 50}, {244, 50}, 2);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    drag(button, {250, 50}, {150, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 0}));
    EXPECT_FALSE(button->isHighlighted());
}

class RefreshTest : public ScrollingTest {
protected:
    void SetUp() override {
        ScrollingTest::SetUp();
        scroll->setContentSize({300, 100});
        header = platform::RefreshHeader::headerWithRefreshingBlock([this] { ++refreshes; });
        scroll->setRefreshHeader(header);
    }
    std::shared_ptr<platform::RefreshHeader> header;
    int refreshes = 0;
};

TEST_F(RefreshTest, PullingPastTheHeaderAndLettingGoRefreshesOnce) {
    using State = platform::RefreshHeader::State;
    // Held short of the header's height: nothing; held past it: "release".
    std::vector<State> held;
    dragShown({150, 10}, {150, 50}, 8, [&] { held.push_back(header->state()); });
    dragShown({150, 10}, {150, 80}, 8, [&] { held.push_back(header->state()); });
    EXPECT_EQ(held, (std::vector<State>{State::Idle, State::Pulling}));
    EXPECT_EQ(header->stateLabel()->text(), "Refreshing…");
    EXPECT_EQ(refreshes, 1);
    // While refreshing the header stays in sight; beginning again changes nothing.
    EXPECT_EQ(scroll->contentInset().top, platform::RefreshHeader::kHeight);
    EXPECT_EQ(scroll->contentOffset().y, -platform::RefreshHeader::kHeight);
    header->beginRefreshing();
    platform::RunLoop::drain();
    EXPECT_EQ(refreshes, 1);
    header->endRefreshing();
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(header->stateLabel()->text(), "Pull down to refresh");
    // A short pull after that settles back without refreshing.
    EXPECT_EQ(header->state(), State::Idle);
    dragShown({150, 10}, {150, 40});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshTest, BeginningByTheProgramRunsTheBlockAfterTheCallAndInChinese) {
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 0) << "the block runs after the call that began it";
    platform::RunLoop::drain();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(header->stateLabel()->text(), "正在刷新…");
    // Ended before the block could run: it does not run.
    header->endRefreshing();
    header->beginRefreshing();
    header->endRefreshing();
    platform::RunLoop::drain();
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
