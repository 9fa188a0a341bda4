/*
 * Builds a test screen whose controls count and log what reaches them, so an input test can drive
 * touches and keys and then read the results. viewDidLoad lays out a button, a hold label with a
 * long-press recognizer, two text fields and a 50-row table. It also makes the screen itself the
 * fields' delegate and the table's data source and delegate. Presses, long presses, selected rows
 * and field events land in the public members. Filling `refused` before a tap blocks editing of
 * chosen fields, and `centre` and `rowCentre` give window points to aim touches at.
 */
#pragma once
// The platform's own screen for input tests, headless and in the desktop window alike: a button, a
// spot to hold, two fields (the second one secure) and a long table, each writing what reaches it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace testsupport {

class InputTestScreen : public platform::ViewController,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public platform::TextFieldDelegate {
public:
    // At 44 points a row, 50 rows run to 2200 points, far past the table's 467, so only about ten
    // rows are in sight without scrolling.
    static constexpr long kRows = 50;
    static constexpr double kRowHeight = 44;

    std::shared_ptr<platform::Button> button;
    std::shared_ptr<platform::View> holdSpot;
    std::shared_ptr<platform::TextField> account, password;
    std::shared_ptr<platform::TableView> table;
    int presses = 0, longPresses = 0;
    std::vector<long> selectedRows;
    // "return account", "begin password", ...
    std::vector<std::string> journal;
    // Fields whose delegate refuses to begin editing.
    std::vector<std::shared_ptr<platform::TextField>> refused;

    void viewDidLoad() override {
        using namespace platform;
        auto root = view();
        root->setBackgroundColor(Color::whiteColor());
        // Every callback captures this weak pointer rather than a strong one. The screen owns its
        // views and they keep the callbacks, so a strong capture would keep the screen alive in a
        // cycle. shared_from_this needs the screen to be held by a shared_ptr already.
        std::weak_ptr<InputTestScreen> weak = std::static_pointer_cast<InputTestScreen>(shared_from_this());

        button = Button::buttonWithType(ButtonType::System);
        button->setFrame({20, 40, 150, 44});
        button->setTitle("Press", ControlStateNormal);
        button->setBackgroundColor(Color(0.85, 0.9, 1));
        button->addTarget(
            weak,
            [weak](const std::shared_ptr<Control>&) {
                // Counts only the touch-up-inside event the button is registered for.
                if (auto self = weak.lock()) ++self->presses;
            },
            ControlEventTouchUpInside);
        root->addSubview(button);

        auto hold = std::make_shared<Label>(Rect{200, 40, 155, 44});
        hold->setText("Hold");
        hold->setTextAlignment(TextAlignment::Center);
        hold->setBackgroundColor(Color(1, 0.9, 0.8));
        // Interaction is switched on so the recognizer on the label can receive touches.
        hold->setUserInteractionEnabled(true);
        auto recognizer = std::make_shared<LongPressGestureRecognizer>();
        recognizer->addTarget(weak, [weak](const std::shared_ptr<GestureRecognizer>& r) {
            auto self = weak.lock();
            // Only the Began state counts, so one hold is counted once however many later states
            // the recognizer reports.
            if (self && r->state() == GestureRecognizerState::Began) ++self->longPresses;
        });
        hold->addGestureRecognizer(recognizer);
        holdSpot = hold;
        root->addSubview(hold);

        // Each field spans x 20 to 355, the same right edge as the hold label, and is 40 points
        // tall.
        auto field = [&](double y, const char* placeholder, bool secure) {
            auto f = std::make_shared<TextField>(Rect{20, y, 335, 40});
            f->setPlaceholder(std::string(placeholder));
            f->setSecureTextEntry(secure);
            f->setBorderWidth(1);
            f->setBorderColor(Color::lightGrayColor());
            f->setDelegate(weak);
            root->addSubview(f);
            return f;
        };
        account = field(100, "Account", false);
        // The second field hides its text.
        password = field(150, "Password", true);

        // The table fills the full width from y 200 down to 667, below the fields.
        table = std::make_shared<TableView>(Rect{0, 200, 375, 467});
        // The row height is set here and also answered by the delegate, so both give the same 44
        // points.
        table->setRowHeight(kRowHeight);
        table->setDataSource(weak);
        table->setDelegate(weak);
        root->addSubview(table);
    }

    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) override { return kRows; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        const std::shared_ptr<platform::TableView>& t, const platform::IndexPath& ip) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        // Reuses a free cell with identifier row, or makes one when none is free; titles count
        // from Row 0.
        if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                            const platform::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                          const platform::IndexPath& ip) override {
        // Selections are kept in order, repeats included.
        selectedRows.push_back(ip.row);
    }

    bool textFieldShouldBeginEditing(const std::shared_ptr<platform::TextField>& f) override {
        // Fields are matched by pointer identity, not by content.
        for (auto& r : refused) {
            if (r == f) return false;
        }
        return true;
    }
    void textFieldDidBeginEditing(const std::shared_ptr<platform::TextField>& f) override {
        journal.push_back("begin " + name(f));
    }
    bool textFieldShouldReturn(const std::shared_ptr<platform::TextField>& f) override {
        // Every return is logged and then allowed.
        journal.push_back("return " + name(f));
        return true;
    }

    std::string name(const std::shared_ptr<platform::TextField>& f) const {
        // Any field other than the two built here is named other.
        return f == account ? "account" : f == password ? "password" : "other";
    }

    // The centre of `view` in window points.
    static platform::Point centre(const std::shared_ptr<platform::View>& view) {
        auto b = view->bounds();
        // A null target view makes the conversion go into window coordinates.
        return view->convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    // The centre of row `row` in window points (the row must be in sight).
    platform::Point rowCentre(long row) const {
        // The row's rectangle in section 0 is converted from table to window points, so the result
        // moves as the table scrolls.
        auto r = table->rectForRowAtIndexPath({0, row});
        return table->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
};

}  // namespace testsupport
