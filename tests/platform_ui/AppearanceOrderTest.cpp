/*
 * Checks the order of view controller lifecycle callbacks across navigation push and pop, tab
 * switches, modal presentation and alerts. Each RecordingViewController writes "Name.event" into
 * one shared journal, and take() returns the journal and clears it, so each expectation sees only
 * what the step just before it caused. The expected pattern is the incoming screen's load first,
 * if it has not loaded yet, then the willDisappear/willAppear pair, then the
 * didDisappear/didAppear pair. Most tests call take() once after show() so the first appearance
 * does not mix with the step under test.
 */
#include <gmock/gmock.h>

#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform_ui/RecordingViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::NavigationController;
using platform::TabBarController;
using testing::ElementsAre;
using uitest::RecordingViewController;

class AppearanceOrderTest : public testsupport::ScreenHarness {
protected:
    // Every screen made here writes to the same journal, so the relative order across screens is
    // kept.
    std::shared_ptr<RecordingViewController> make(const std::string& name) {
        return std::make_shared<RecordingViewController>(name, journal);
    }
    // What was journalled since the last call.
    std::vector<std::string> take() {
        // Copied before clearing; returning a reference to the vector would hand back an empty
        // list.
        auto out = *journal;
        journal->clear();
        return out;
    }
    uitest::Journal journal = std::make_shared<std::vector<std::string>>();
};

TEST_F(AppearanceOrderTest, RootOfAShownNavigationAppearsOnce) {
    auto a = make("A");
    show(std::make_shared<NavigationController>(a));
    // The root gets one load and one appearance pair, with no duplicate from the navigation
    // controller being shown.
    EXPECT_THAT(take(), ElementsAre("A.load", "A.willAppear", "A.didAppear"));
    EXPECT_EQ(a->navigationController(), window()->rootViewController());
}

TEST_F(AppearanceOrderTest, PushAndPopRunTheCallbacksInThePlatformOrder) {
    auto a = make("A"), b = make("B");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    // Drops A's first appearance so the push below is checked on its own.
    take();
    nav->pushViewController(b, true);
    // B is loaded before anything disappears, and each will-pair comes before the matching
    // did-pair.
    EXPECT_THAT(take(), ElementsAre("B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"));
    EXPECT_EQ(b->navigationController(), nav);

    EXPECT_EQ(nav->popViewControllerAnimated(true), b);
    EXPECT_THAT(take(), ElementsAre("B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"));
    EXPECT_EQ(b->navigationController(), nullptr);
    // The root is never popped.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    // A failed pop journals nothing at all.
    EXPECT_TRUE(take().empty());
}

TEST_F(AppearanceOrderTest, PopToRootSkipsTheScreensInBetween) {
    auto a = make("A"), b = make("B"), c = make("C");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    // Pushes before take() are not animated, and whatever they journal is thrown away.
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    auto popped = nav->popToRootViewControllerAnimated(true);
    // Both popped screens come back bottom to top, but only C, the visible one, and A get
    // callbacks below; B gets none.
    EXPECT_THAT(popped, ElementsAre(b, c));
    EXPECT_THAT(take(), ElementsAre("C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"));
    EXPECT_THAT(navigationStack(), ElementsAre(a));
}

TEST_F(AppearanceOrderTest, PopToAGivenScreenShowsIt) {
    auto a = make("A"), b = make("B"), c = make("C");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    // Only screens above b are returned, so popping to b from [a, b, c] gives just c.
    EXPECT_THAT(nav->popToViewController(b, true), ElementsAre(c));
    EXPECT_THAT(take(), ElementsAre("C.willDisappear", "B.willAppear", "C.didDisappear", "B.didAppear"));
    // A screen that is not in the stack pops nothing.
    EXPECT_TRUE(nav->popToViewController(c, true).empty());
}

TEST_F(AppearanceOrderTest, TabSwitchHandsAppearanceOverAndNestedNavigationsFollow) {
    auto a = make("A"), b = make("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->addChildViewController(a);
    // The second tab is a navigation whose root is B; the callbacks at the switch below come from
    // B, which shows that the navigation passes appearance on to its root.
    tabs->addChildViewController(std::make_shared<NavigationController>(b));
    show(tabs);
    // Only the selected tab's screen loads; B stays unloaded until its tab is chosen.
    EXPECT_THAT(take(), ElementsAre("A.load", "A.willAppear", "A.didAppear"));

    tabs->setSelectedIndex(1);
    EXPECT_THAT(take(), ElementsAre("B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"));
    // B reaches the tab controller even though its direct parent is a navigation controller.
    EXPECT_EQ(b->tabBarController(), tabs);

    // Tapping the first tab's button in the bar switches back.
    tabs->tabBar()->layoutIfNeeded();
    // After layout, the bar's first subview is the first tab's button. at() throws if the bar has
    // no subviews, so the test fails loudly rather than tapping nothing.
    ASSERT_TRUE(tap(tabs->tabBar()->subviews().at(0)));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_THAT(take(), ElementsAre("B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"));
    // Selecting the selected tab again changes nothing.
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(take().empty());
}

TEST_F(AppearanceOrderTest, ModalPresentationCoversThePresenterAndDismissalRestoresIt) {
    auto a = make("A"), m = make("M"), b = make("B");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    take();
    auto modal = std::make_shared<NavigationController>(m);
    bool done = false;
    // The completion has already run when presentViewController returns, because done is checked
    // straight after the call.
    a->presentViewController(modal, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_THAT(take(), ElementsAre("M.load", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear"));
    // The presenter is the outermost container; the stack read is the presented one.
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_THAT(navigationStack(), ElementsAre(m));

    // B lies on top of M inside the presented navigation; take() drops the push's callbacks.
    modal->pushViewController(b, false);
    take();
    // Dismissal asked of a screen inside the presented navigation dismisses all of it.
    b->dismissViewController(true);
    // Only the top screen of the dismissed navigation (B) gets the disappear pair; M, beneath it,
    // gets none.
    EXPECT_THAT(take(), ElementsAre("B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_THAT(navigationStack(), ElementsAre(a));
}

TEST_F(AppearanceOrderTest, AnAlertLeavesThePresenterOnScreenAndRunsItsHandlerAfterDismissal) {
    auto a = make("A");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    take();
    auto alert = std::make_shared<platform::AlertController>("是否退出当前账号？", std::nullopt);
    // Starts true so the test fails if the handler never runs.
    bool presentedDuringHandler = true;
    // A null handler is allowed; tapping this action would only dismiss.
    alert->addAction({"取消", platform::AlertActionStyle::Default, nullptr});
    alert->addAction({"确定", platform::AlertActionStyle::Default, [&](const platform::AlertAction&) {
                          presentedDuringHandler = nav->presentedViewController() != nullptr;
                      }});
    a->presentViewController(alert, true);
    // Presenting an alert does not make A disappear, so nothing is journalled.
    EXPECT_TRUE(take().empty());
    auto shown = this->alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "是否退出当前账号？");
    EXPECT_THAT(shown->buttons, ElementsAre("取消", "确定"));

    ASSERT_TRUE(tapAlertButton("确定"));
    // The handler saw no presented controller, so the alert was dismissed before its handler ran.
    EXPECT_FALSE(presentedDuringHandler);
    EXPECT_FALSE(this->alert());
    EXPECT_TRUE(take().empty());
}

TEST_F(AppearanceOrderTest, ScreensPushedBeforeTheWindowShowsGetNoCallbacksUntilShown) {
    auto a = make("A"), b = make("B");
    auto nav = std::make_shared<NavigationController>(a);
    // Pushed before the navigation is shown, so nothing is journalled yet.
    nav->pushViewController(b, false);
    EXPECT_TRUE(take().empty());
    show(nav);
    // Only the top screen appears on show; the root A is never even loaded, as the next line
    // checks.
    EXPECT_THAT(take(), ElementsAre("B.load", "B.willAppear", "B.didAppear"));
    EXPECT_FALSE(a->isViewLoaded());
}

}  // namespace
