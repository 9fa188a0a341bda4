// What the view model makes of a person's input, as the desktop window delivers it: a finger that
// moves (a drag scrolls a table, a small wobble is still a tap), the wheel, and a hardware keyboard
// (typing, backspace, return, tab between fields, pasting, an input method's composition).
#include <gtest/gtest.h>

#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollPan.h"
#include "tests/support/InputTestScreen.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Point;
using testsupport::InputTestScreen;
namespace Keyboard = platform::Keyboard;

// Each test gets a fresh InputTestScreen shown in the harness window.
class InputMappingTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        screen = std::make_shared<InputTestScreen>();
        show(screen);
    }

    // Down at `from`, through `steps` moves to `to`, up there.
    void drag(Point from, Point to, int steps = 8) {
        window()->touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            // t runs from 1/steps to 1, so the last move lands exactly on `to`. For example, with
            // 8 steps from y 300 to y 100 the moves go to 275, 250, and so on down to 100.
            double t = static_cast<double>(i) / steps;
            window()->touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        window()->touchUp(to);
        // Drains the run loop after the finger lifts, so anything posted during the gesture has
        // been handled before the test checks.
        platform::RunLoop::drain();
    }

    // Only the vertical offset matters here, because the table scrolls vertically.
    double tableOffset() const { return screen->table->contentOffset().y; }
    // The largest offset: the last row's bottom at the table's bottom.
    static double lastOffset() { return InputTestScreen::kRows * InputTestScreen::kRowHeight - 467; }

    std::shared_ptr<InputTestScreen> screen;
};

TEST_F(InputMappingTest, ADragScrollsTheTableWithTheFingerAndSelectsNothing) {
    Point from = screen->rowCentre(8);
    // The drag starts on row 8, yet moving the finger 200 points up moves the content by exactly
    // 200 and selects no row.
    drag(from, {from.x, from.y - 200});
    EXPECT_DOUBLE_EQ(tableOffset(), 200);
    EXPECT_TRUE(screen->selectedRows.empty());
    // The rows that came into sight are cells after layout, and a tap reaches them.
    window()->layoutIfNeeded();
    // Row 12 scrolled into sight and must be a real cell once layout has run, so the following tap
    // has something to reach.
    ASSERT_TRUE(screen->table->cellForRowAtIndexPath({0, 12}));
    tapAt(screen->rowCentre(12));
    EXPECT_EQ(screen->selectedRows, std::vector<long>{12});
    // Dragging down brings the top back.
    Point again = screen->rowCentre(6);
    // Dragging down 150 takes the offset back from 200 to 50.
    drag(again, {again.x, again.y + 150});
    EXPECT_DOUBLE_EQ(tableOffset(), 50);
}

TEST_F(InputMappingTest, ADragStopsAtTheEdgesOfTheContent) {
    Point from = screen->rowCentre(9);
    // Dragging down 120 from offset 0 would go to -120, but the offset stops at 0.
    drag(from, {from.x, from.y + 120});
    EXPECT_DOUBLE_EQ(tableOffset(), 0) << "above the first row";
    for (int i = 0; i < 8; ++i) {
        // Each drag starts one row above the last visible row, so it begins on screen. Eight
        // 400-point drags pull far past the end, and the offset stops at lastOffset, the content
        // height minus the table's 467-point height.
        Point p = screen->rowCentre(screen->table->indexPathsForVisibleRows().back().row - 1);
        drag(p, {p.x, p.y - 400});
    }
    EXPECT_DOUBLE_EQ(tableOffset(), lastOffset()) << "below the last row";
    EXPECT_TRUE(screen->selectedRows.empty());
}

TEST_F(InputMappingTest, AFingerThatLiftsFarFromWhereItWentDownScrollsEvenWithoutMoves) {
    Point from = screen->rowCentre(5);
    window()->touchDown(from);
    // The only move is 50 points, but the finger lifts 130 points away and the offset ends at 130,
    // so the lift point itself moves the content. A second touch with no moves adds 40, giving
    // 170.
    window()->touchMoved({from.x, from.y - 50});
    window()->touchUp({from.x, from.y - 130});
    EXPECT_DOUBLE_EQ(tableOffset(), 130) << "the content ends under the finger";
    window()->touchDown(from);
    window()->touchUp({from.x, from.y - 40});
    EXPECT_DOUBLE_EQ(tableOffset(), 170);
    EXPECT_TRUE(screen->selectedRows.empty());
}

TEST_F(InputMappingTest, AMoveWithinTheSlopIsStillATap) {
    Point from = screen->rowCentre(3);
    // Two moves totalling (4, -6) stay within the slop, so the touch remains a tap: row 3 is
    // selected and the table does not move.
    drag(from, {from.x + 4, from.y - 6}, 2);
    EXPECT_DOUBLE_EQ(tableOffset(), 0);
    EXPECT_EQ(screen->selectedRows, std::vector<long>{3});
}

TEST_F(InputMappingTest, ADragThatBeginsOnAButtonOutsideAScrollViewStillPressesIt) {
    // Nothing there scrolls, so the touch stays the button's and ends inside it.
    Point c = InputTestScreen::centre(screen->button);
    // A 30-point drag off the button's centre still counts as one press.
    drag(c, {c.x + 30, c.y + 5});
    EXPECT_EQ(screen->presses, 1);
}

TEST_F(InputMappingTest, TheWheelScrollsWhatIsUnderThePointerWithinItsEdges) {
    Point over = screen->rowCentre(2);
    // The wheel moves the table by its delta and stops at the content's edges. It returns true
    // when it scrolled something: +120 gives 120, and -500 gives 0 and still returns true because
    // the table moved. Another -40 at the top returns false, and so does a wheel over the button.
    // +100000 stops at lastOffset.
    EXPECT_TRUE(window()->scrollWheel(over, {0, 120}));
    EXPECT_DOUBLE_EQ(tableOffset(), 120);
    EXPECT_TRUE(window()->scrollWheel(over, {0, -500}));
    EXPECT_DOUBLE_EQ(tableOffset(), 0);
    EXPECT_FALSE(window()->scrollWheel(over, {0, -40})) << "already at the top";
    EXPECT_FALSE(window()->scrollWheel(InputTestScreen::centre(screen->button), {0, 40})) << "nothing scrolls there";
    EXPECT_TRUE(window()->scrollWheel(over, {0, 100000}));
    EXPECT_DOUBLE_EQ(tableOffset(), lastOffset());
}

TEST_F(InputMappingTest, AScrollViewWhoseContentFitsDoesNotTakeTheTouch) {
    screen->table->setFrame({0, 200, 375, 467});
    screen->table->setContentSize({375, 100});
    // A 100-point-tall scroll view whose content is also 100 tall cannot scroll, so scrollViewFor
    // does not return it. At 101 it does, and with scrolling disabled it again does not.
    auto small = std::make_shared<platform::ScrollView>(platform::Rect{0, 0, 375, 100});
    small->setContentSize({375, 100});
    EXPECT_FALSE(platform::ScrollPan::scrollViewFor(small));
    small->setContentSize({375, 101});
    EXPECT_EQ(platform::ScrollPan::scrollViewFor(small), small);
    small->setScrollEnabled(false);
    EXPECT_FALSE(platform::ScrollPan::scrollViewFor(small));
}

TEST_F(InputMappingTest, TypingBackspaceAndReturnGoToTheFieldBeingEdited) {
    // With no field being edited, keyboard input is dropped and reported as not handled.
    EXPECT_FALSE(Keyboard::insertText("x")) << "no field is being edited";
    tap(screen->account);
    ASSERT_EQ(Keyboard::editingField(), screen->account);
    EXPECT_TRUE(Keyboard::insertText("abcd"));
    // Backspace removes "d", giving "abc". After "中文" is inserted, a backspace removes the whole
    // of 文 and not just one of its bytes.
    EXPECT_TRUE(Keyboard::deleteBackward());
    EXPECT_EQ(screen->account->text(), "abc");
    EXPECT_TRUE(Keyboard::insertText("中文"));
    EXPECT_TRUE(Keyboard::deleteBackward());
    EXPECT_EQ(screen->account->text(), "abc中") << "backspace takes a whole character";
    // Return goes to the field being edited, which the screen writes to its journal.
    EXPECT_TRUE(Keyboard::returnKey());
    EXPECT_EQ(screen->journal.back(), "return account");
}

TEST_F(InputMappingTest, SelectAllThenTypingReplacesTheWholeTextAndATapDropsTheSelection) {
    // A person who corrects a wrong password presses Ctrl+A and types the right one: what they
    // type must not be added to the wrong one they cannot see.
    tap(screen->password);
    Keyboard::insertText("wrong-pass");
    // After selectAll the next insert replaces everything and clears the selection, so the
    // following "!" is appended. With everything selected, one backspace empties the field. A tap
    // in the field, or leaving it and coming back, also clears the selection, so the next insert
    // is appended.
    EXPECT_TRUE(Keyboard::selectAll());
    EXPECT_TRUE(screen->password->isAllSelected());
    Keyboard::insertText("right");
    EXPECT_EQ(screen->password->text(), "right");
    EXPECT_FALSE(screen->password->isAllSelected());
    Keyboard::insertText("!");
    EXPECT_EQ(screen->password->text(), "right!") << "the selection is used once";

    Keyboard::selectAll();
    Keyboard::deleteBackward();
    EXPECT_EQ(screen->password->text(), "") << "backspace takes the whole selection";

    Keyboard::insertText("kept");
    Keyboard::selectAll();
    tap(screen->password);
    Keyboard::insertText("+");
    EXPECT_EQ(screen->password->text(), "kept+") << "a tap in the field drops the selection";
    Keyboard::selectAll();
    tap(screen->account);
    tap(screen->password);
    Keyboard::insertText("+");
    EXPECT_EQ(screen->password->text(), "kept++") << "leaving the field drops the selection";
}

TEST_F(InputMappingTest, TabMovesThroughTheFieldsInReadingOrderAndRoundAgain) {
    // With nothing being edited, tab starts at the first field. It then goes forward and wraps
    // from the last field to the first, and tab(true) goes backward from the first field to the
    // last. The journal records each start of editing in that order.
    EXPECT_TRUE(Keyboard::tab());
    EXPECT_EQ(Keyboard::editingField(), screen->account) << "with nothing edited, the first field";
    EXPECT_TRUE(Keyboard::tab());
    EXPECT_EQ(Keyboard::editingField(), screen->password);
    EXPECT_TRUE(Keyboard::tab());
    EXPECT_EQ(Keyboard::editingField(), screen->account) << "after the last, the first";
    EXPECT_TRUE(Keyboard::tab(true));
    EXPECT_EQ(Keyboard::editingField(), screen->password) << "backward from the first, the last";
    EXPECT_EQ(screen->journal,
              (std::vector<std::string>{"begin account", "begin password", "begin account", "begin password"}));
}

TEST_F(InputMappingTest, TabPassesOverFieldsThatCannotBeEditedNow) {
    struct Case {
        const char* what;
        std::function<void(InputTestScreen&)> change;
    };
    // Each case makes the password field uneditable in a different way. In the last one, an opaque
    // view is placed at y 140..200, which the test expects to cover the password field.
    const Case cases[] = {
        {"hidden", [](InputTestScreen& s) { s.password->setHidden(true); }},
        {"disabled", [](InputTestScreen& s) { s.password->setEnabled(false); }},
        {"refused by its delegate", [](InputTestScreen& s) { s.refused.push_back(s.password); }},
        {"covered",
         [](InputTestScreen& s) {
             auto cover = std::make_shared<platform::View>(platform::Rect{0, 140, 375, 60});
             cover->setBackgroundColor(platform::Color::blackColor());
             s.view()->addSubview(cover);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case keeps one case's change from carrying into the next.
        auto fresh = std::make_shared<InputTestScreen>();
        show(fresh);
        c.change(*fresh);
        tap(fresh->account);
        ASSERT_EQ(Keyboard::editingField(), fresh->account);
        Keyboard::tab();
        // With the password field ruled out, tab finds no other field and editing stays on the
        // account field.
        EXPECT_EQ(Keyboard::editingField(), fresh->account) << "the only field left is the one edited";
    }
}

TEST_F(InputMappingTest, TabWithinAnAlertStaysInTheAlert) {
    tap(screen->account);
    // The alert's plain-text field should be the only field tab can reach, even though the account
    // field was being edited when the alert appeared.
    auto alert = std::make_shared<platform::AlertView>(
        "Name", std::nullopt, std::weak_ptr<platform::AlertViewDelegate>(), "Cancel", std::vector<std::string>{"OK"});
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    alert->show();
    platform::RunLoop::drain();
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    Keyboard::tab();
    EXPECT_EQ(Keyboard::editingField(), field) << "the screen's fields lie under the alert";
    Keyboard::tab();
    EXPECT_EQ(Keyboard::editingField(), field);
    // Dismisses without animation so the alert does not stay over later tests' screens.
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(InputMappingTest, PastedLinesBecomeOneLineAndTheDelegateSeesEachCharacter) {
    struct Counting : platform::TextFieldDelegate {
        int offered = 0;
        bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>&, platform::TextRange,
                                                    const std::string&) override {
            // The first nine offers are accepted and every later one is refused.
            return ++offered <= 9;  // as a field with a length limit refuses the rest
        }
    };
    auto counting = std::make_shared<Counting>();
    screen->account->setDelegate(counting);
    tap(screen->account);
    // The paste offers each character separately, with \r, \n and \t each turned into a space: 3 +
    // 2 + 3 + 1 + 5 = 14 offers. The nine accepted give "one  two ".
    EXPECT_TRUE(Keyboard::paste("one\r\ntwo\tthree"));
    EXPECT_EQ(screen->account->text(), "one  two ");
    EXPECT_EQ(counting->offered, 14);
}

TEST_F(InputMappingTest, ComposedTextShowsUntilCommittedAndNeverInASecureField) {
    tap(screen->account);
    screen->account->setText("ab");
    // Marked text is held apart from the field's text. Inserting "中" commits it in place of the
    // composition, and resigning drops any composition still open.
    EXPECT_TRUE(Keyboard::setMarkedText("zhong"));
    EXPECT_EQ(screen->account->markedText(), "zhong");
    EXPECT_EQ(screen->account->text(), "ab") << "composition is not text yet";
    auto composing = snapshot("input-composing");
    EXPECT_TRUE(Keyboard::insertText("中"));
    EXPECT_EQ(screen->account->text(), "ab中");
    EXPECT_FALSE(screen->account->markedText());
    Keyboard::setMarkedText("wen");
    screen->account->resignFirstResponder();
    EXPECT_FALSE(screen->account->markedText()) << "editing ended";
    EXPECT_EQ(screen->account->text(), "ab中");

    tap(screen->password);
    // The secure password field takes no marked text at all.
    Keyboard::setMarkedText("secret");
    EXPECT_FALSE(screen->password->markedText());
}

TEST_F(InputMappingTest, TheFieldBeingEditedShowsTheEndOfItsTextAndTheCaret) {
    // Scans the row through the account field's vertical centre in half-point steps, looking for a
    // pixel within the caret colour's thresholds. A missing colour, or one outside the thresholds,
    // counts as no caret.
    auto caretNear = [&](const std::shared_ptr<platform::Snapshot>& shot, double fromX, double toX) {
        platform::Point mid = InputTestScreen::centre(screen->account);
        for (double x = fromX; x <= toX; x += 0.5) {
            auto c = shot->colorAt({x, mid.y});
            if (c && c->blue() > 0.9 && c->red() < 0.1 && c->green() > 0.35 && c->green() < 0.6) return true;
        }
        return false;
    };
    // The field's bounds in window coordinates, so the scan uses the same coordinates as the
    // snapshot.
    auto field = screen->account->convertRectToView(screen->account->bounds(), nullptr);
    tap(screen->account);
    EXPECT_TRUE(caretNear(snapshot(), field.minX(), field.minX() + 4)) << "an empty field: the caret at the start";
    Keyboard::insertText("abc");
    EXPECT_FALSE(caretNear(snapshot(), field.minX(), field.minX() + 4));
    // Sixty W's are far wider than the field. Finding the caret at the right edge shows that the
    // text has scrolled to its end.
    Keyboard::insertText(std::string(60, 'W'));
    auto typed = snapshot("input-long-text");
    EXPECT_TRUE(caretNear(typed, field.maxX() - 5, field.maxX())) << "the end, where typing goes, is in sight";
    screen->account->resignFirstResponder();
    EXPECT_FALSE(caretNear(snapshot(), field.minX(), field.maxX())) << "no caret once editing ends";
}

TEST_F(InputMappingTest, ChangesToViewsSetTheDisplayMarkAndTellTheObserverOncePerFrame) {
    int asked = 0;
    // The observer counts notifications. The lambda captures `asked` by reference, which is why
    // the observer is removed at the end of the test.
    platform::DisplayMark::setObserver([&] { ++asked; });
    window()->layoutIfNeeded();
    platform::DisplayMark::clear();
    // Three changes between clears notify the observer only once. Each later change after a clear
    // notifies it once more: the content offset, then the highlight that touchDown gives the
    // button.
    screen->button->setBackgroundColor(platform::Color::redColor());
    screen->holdSpot->setAlpha(0.5);
    screen->account->setFrame({20, 90, 335, 40});
    EXPECT_TRUE(platform::DisplayMark::isSet());
    EXPECT_EQ(asked, 1);
    platform::DisplayMark::clear();
    screen->table->setContentOffset({0, 44});
    EXPECT_EQ(asked, 2);
    platform::DisplayMark::clear();
    window()->touchDown(InputTestScreen::centre(screen->button));
    EXPECT_EQ(asked, 3) << "a touch changes what shows (the button is highlighted)";
    window()->touchUp(InputTestScreen::centre(screen->button));
    platform::DisplayMark::setObserver(nullptr);
}

// A laid-out screen asks for no further pass: otherwise every frame would lay it out again, and
// mark the whole screen while it does.
TEST_F(InputMappingTest, ALaidOutScreenAsksForNoFurtherLayout) {
    // The first pass settles the layout. After clearing the mark, a second pass must leave it
    // unset.
    window()->layoutIfNeeded();
    platform::DisplayMark::clear();
    window()->layoutIfNeeded();
    EXPECT_FALSE(platform::DisplayMark::isSet());
}

// Marks made inside a region cover that region alone; a task that opened regions is taken to change
// nothing outside them, any other task may have changed the whole screen.
TEST_F(InputMappingTest, MarksInRegionsCoverOnlyTheRegions) {
    window()->layoutIfNeeded();
    // A view's bounds in window coordinates: the damage a region on that view should report.
    auto inWindow = [](const platform::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<platform::Rect> damage;  // none: the whole screen
    };
    // No damage value means the whole screen. A mark made outside any region, or a task that
    // opened no region before that task began, gives the whole screen. Marks inside regions give
    // those regions' union, and a task that opened a region still sets the mark and reports that
    // region's rect even though it changed nothing.
    const Case cases[] = {
        {"a mark outside any region", [&] { screen->button->setAlpha(0.5); }, std::nullopt},
        {"marks inside one region",
         [&] {
             platform::DisplayMark::Region region(*screen->button);
             screen->button->setAlpha(0.5);
         },
         inWindow(*screen->button)},
        {"two regions",
         [&] {
             {
                 platform::DisplayMark::Region region(*screen->button);
                 screen->button->setAlpha(0.5);
             }
             platform::DisplayMark::Region region(*screen->holdSpot);
             screen->holdSpot->setAlpha(0.5);
         },
         inWindow(*screen->button).unionWith(inWindow(*screen->holdSpot))},
        {"a region, then a mark outside it",
         [&] {
             {
                 platform::DisplayMark::Region region(*screen->button);
                 screen->button->setAlpha(0.5);
             }
             screen->holdSpot->setAlpha(0.5);
         },
         std::nullopt},
        {"a task that opened a region, marking nothing",
         [&] {
             platform::DisplayMark::Task task;
             platform::DisplayMark::Region region(*screen->button);
         },
         inWindow(*screen->button)},
        {"a task that opened none", [&] { platform::DisplayMark::Task task; }, std::nullopt},
        {"a task after a region opened outside any task",
         [&] {
             { platform::DisplayMark::Region region(*screen->button); }
             platform::DisplayMark::Task task;
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Clearing before each case keeps the damage from one case out of the next.
        platform::DisplayMark::clear();
        c.change();
        EXPECT_TRUE(platform::DisplayMark::isSet()) << c.what;
        EXPECT_EQ(platform::DisplayMark::damage().has_value(), c.damage.has_value()) << c.what;
        // The rects are compared only when both exist. A mismatch in whether damage exists at all
        // has already been reported on the line above.
        if (c.damage && platform::DisplayMark::damage()) {
            EXPECT_EQ(*platform::DisplayMark::damage(), *c.damage) << c.what;
        }
    }
    // Leaves no mark set after the test.
    platform::DisplayMark::clear();
}

}  // namespace
