/*
 * Tests gesture recognizers and text-field delegation on a harness screen whose 150-point button
 * counts its TouchUpInside actions. A long-press recognizer added to the button has to win over
 * that tap once the hold reaches its minimum duration. A five-tap recognizer on a navigation bar
 * counts only taps that come close together. A secure text field offers each typed character to
 * its delegate, which can refuse some of them. SetUp runs again for each test, so the tap count
 * and the button start fresh every time.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::GestureRecognizerState;
using platform::Rect;

// The fixture's `owner` is passed with each target; the hit-test file shows that a target whose
// owner is gone is no longer called, so the owner must outlive the test's taps.
class GestureTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        root = vc->view();
        button = std::make_shared<platform::Button>(Rect{100, 200, 150, 150});
        root->addSubview(button);
        button->addTarget(
            owner, [this](const std::shared_ptr<platform::Control>&) { ++taps; }, platform::ControlEventTouchUpInside);
    }
    std::shared_ptr<platform::View> root;
    std::shared_ptr<platform::Button> button;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    int taps = 0;
};

TEST_F(GestureTest, AHeldButtonLongPressesInsteadOfTapping) {
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->setMinimumPressDuration(2.0);
    std::vector<GestureRecognizerState> seen;
    press->addTarget(owner, [&](const std::shared_ptr<platform::GestureRecognizer>& r) { seen.push_back(r->state()); });
    button->addGestureRecognizer(press);

    // A 1.9-second hold falls short of the 2.0-second minimum, so the recognizer reports nothing
    // and the button treats the touch as one ordinary tap.
    longPress(button, 1.9);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(taps, 1);

    // At exactly the minimum the recognizer moves through Began then Ended and takes the touch
    // from the button, so the tap count stays at 1 and the button is not left highlighted.
    longPress(button, 2.0);
    EXPECT_EQ(seen, (std::vector{GestureRecognizerState::Began, GestureRecognizerState::Ended}));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(GestureTest, AFiveTapRecogniserNeedsFiveQuickTaps) {
    auto nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    show(nav);
    auto five = std::make_shared<platform::TapGestureRecognizer>();
    five->setNumberOfTapsRequired(5);
    int recognised = 0;
    five->addTarget(owner, [&](const std::shared_ptr<platform::GestureRecognizer>&) { ++recognised; });
    nav->navigationBar()->addGestureRecognizer(five);
    // Four taps, then a one-second pause, then four more: the pause resets the count, so the ninth
    // tap overall is only the fifth in a row and is the first to be recognised.
    for (int i = 0; i < 4; ++i) tap(nav->navigationBar());
    advance(1.0);  // too slow: the count starts again
    for (int i = 0; i < 4; ++i) tap(nav->navigationBar());
    EXPECT_EQ(recognised, 0);
    tap(nav->navigationBar());
    EXPECT_EQ(recognised, 1);
}

// Records each offered change as "text@location" so the test can check both the order and the
// insertion point, and refuses only "x"; `ended` holds the text seen when editing ends.
class ReturnDelegate : public platform::TextFieldDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>&, platform::TextRange range,
                                                const std::string& s) override {
        changes.push_back(s + "@" + std::to_string(range.location));
        return s != "x";  // refuses the letter x
    }
    void textFieldDidEndEditing(const std::shared_ptr<platform::TextField>& f) override { ended = f->text(); }
    std::vector<std::string> changes;
    std::optional<std::string> ended;
};

TEST_F(GestureTest, TypingIsOfferedToTheDelegateCharacterByCharacter) {
    auto field = std::make_shared<platform::TextField>(Rect{20, 400, 300, 40});
    field->setSecureTextEntry(true);
    auto delegate = std::make_shared<ReturnDelegate>();
    field->setDelegate(delegate);
    root->addSubview(field);
    // "a中x1" is offered one character at a time: a at 0, 中 at 1, x at 2 (refused, so nothing
    // moves), then 1 again at 2. Return is offered as "\n" at 3, which shows that 中 counts as one
    // character.
    type(field, "a中x1");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "a中1");
    // Secure entry shows one bullet per character, so the three accepted characters, including the
    // multi-byte 中, give three bullets.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022");
    pressReturn(field);
    EXPECT_EQ(delegate->changes, (std::vector<std::string>{"a@0", "中@1", "x@2", "1@2", "\n@3"}));
    // endEditing(true) makes the field resign, and the delegate's end-of-editing call sees the
    // final accepted text.
    root->endEditing(true);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate->ended, "a中1");
}

}  // namespace
