/*
 * Checks that an alert view reports a tapped button to its delegate, with the cancel button at
 * index 0 and the other buttons after it, and that a plain-text-input alert offers exactly one
 * field whose typed text can be read from the click callback. Recorder is the delegate: each
 * callback appends one line holding the index and whether the alert is still visible, so one
 * comparison checks both the order (click, then dismiss) and the visibility at each point. The
 * fixture shows a bare view controller before each test, so the alert has a screen to appear over.
 */
#include <gmock/gmock.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using testing::ElementsAre;

class Recorder : public platform::AlertViewDelegate {
public:
    // The field is read here, in the click callback, while the alert is still visible; by
    // dismissal it may already be gone.
    void alertViewClickedButtonAtIndex(const std::shared_ptr<platform::AlertView>& alert, long index) override {
        events.push_back("clicked " + std::to_string(index) + (alert->isVisible() ? " shown" : " gone"));
        if (auto field = alert->textFieldAtIndex(0)) typed = field->text();
    }
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<platform::AlertView>& alert, long index) override {
        events.push_back("dismissed " + std::to_string(index) + (alert->isVisible() ? " shown" : " gone"));
    }
    std::vector<std::string> events;
    std::optional<std::string> typed;
};

class AlertViewTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        show(std::make_shared<platform::ViewController>());
    }
    // Held by shared_ptr because that is how the AlertView constructor takes its delegate; the
    // same recorder serves the whole test.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AlertViewTest, TheDelegateLearnsTheButtonTappedWithTheCancelButtonFirst) {
    auto alert = std::make_shared<platform::AlertView>("remove_device", "", recorder, "cancel",
                                                       std::vector<std::string>{"remove_yes"});
    alert->setTag(0);
    alert->show();
    auto shown = this->alert();
    ASSERT_TRUE(shown);
    EXPECT_THAT(shown->buttons, ElementsAre("cancel", "remove_yes"));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    // The buttons sit inside the alert's box: a tap must find them through the whole tree.
    ASSERT_TRUE(tapAlertButton("remove_yes"));
    // Both callbacks carry index 1, the first non-cancel button. At click time the alert still
    // reports itself visible; at dismissal it reports itself gone.
    EXPECT_THAT(recorder->events, ElementsAre("clicked 1 shown", "dismissed 1 gone"));
    EXPECT_FALSE(this->alert());
}

TEST_F(AlertViewTest, ATextInputAlertHandsOverWhatWasTyped) {
    auto alert = std::make_shared<platform::AlertView>("Rmingming", "", recorder, "cancel",
                                                       std::vector<std::string>{"remove_yes"});
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    // The field exists as soon as the style is set, before show(), so a placeholder can be set on
    // it ahead of time.
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    // A plain-text-input alert has only index 0; asking for index 1 gives no field.
    EXPECT_FALSE(alert->textFieldAtIndex(1));
    field->setPlaceholder("shurumingzi");
    alert->show();
    EXPECT_TRUE(field->isFirstResponder());
    // Non-ASCII input has to reach the delegate unchanged through text().
    type(field, "客厅");
    ASSERT_TRUE(tapAlertButton("remove_yes"));
    EXPECT_EQ(recorder->typed, "客厅");
    // Leaving the window ends the editing.
    EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
