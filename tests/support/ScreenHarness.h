#pragma once
// A fixture for screens: a fresh data root and bundle, the virtual clock, and a key window 375 x 667
// on which a test shows a screen (or launches the program), taps, types, advances time, reads what
// is shown and takes PNG snapshots.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

class ScreenHarness : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    // Makes `vc` the window's root and runs the main queue.
    void show(const std::shared_ptr<platform::ViewController>& vc);
    // Launches the program with `delegate`; afterwards the harness follows the key window.
    bool launch(const std::shared_ptr<platform::ApplicationDelegate>& delegate);

    // A tap at the centre of `view`; whether the touch landed on it or inside it.
    bool tap(const std::shared_ptr<platform::View>& view);
    bool tapAt(platform::Point windowPoint);
    // A tap on the first shown button or label whose text is `text`.
    bool tapText(const std::string& text);
    // Holds a finger on `view` for `seconds` of virtual time, then lifts it.
    void longPress(const std::shared_ptr<platform::View>& view, double seconds);
    // A finger goes down at `from` (in `view`'s bounds), moves in `steps` even steps to `to` and lifts
    // there; `hold` runs while the finger is still down at `to`. Whether the finger went down on the
    // view or inside it.
    bool drag(const std::shared_ptr<platform::View>& view, platform::Point from, platform::Point to, int steps = 8,
              const std::function<void()>& hold = nullptr);
    // Swipes the row's cell leftwards across most of its width, as a person opens its row actions.
    bool swipeRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath);
    // Pulls the scroll view's content down by `distance` points from near its top edge and lets go.
    bool pull(const std::shared_ptr<platform::ScrollView>& scrollView, double distance);
    // Focuses the field (by a tap) and types `text` character by character.
    void type(const std::shared_ptr<platform::TextField>& field, const std::string& text);
    // The same for the search field of a search bar (the delegate hears of each change); a list that
    // holds the bar scrolled out of sight is pulled down first.
    void type(const std::shared_ptr<platform::SearchBar>& bar, const std::string& text);
    void pressReturn(const std::shared_ptr<platform::TextField>& field);
    // Scrolls the row into sight and taps a spot of its cell that no control of the cell takes (a tap
    // on a field in a cell edits the field instead). Whether the tap reached the cell.
    bool tapRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath);
    // A tap on the title `title` of the table's section index.
    bool tapSectionIndexTitle(const std::shared_ptr<platform::TableView>& table, const std::string& title);
    // The texts each row in sight shows (labels, buttons, fields), rows in order.
    std::vector<std::vector<std::string>> visibleRowTexts(const std::shared_ptr<platform::TableView>& table) const;
    // Turns the picker's wheel with a finger, a few rows per drag, until `row` is under the middle
    // band (each drag tells the delegate, as each flick on the phone does). Whether it got there.
    bool turnPicker(const std::shared_ptr<platform::PickerView>& picker, long component, long row);
    // Moves the virtual clock, running what falls due.
    void advance(double seconds);

    // What the window shows now (a web view's page text among them).
    std::vector<std::string> texts() const;
    bool showsText(const std::string& text) const;
    std::shared_ptr<platform::View> findText(const std::string& text) const;
    // The topmost overlay showing, and its message (details text, else label text).
    std::shared_ptr<platform::ProgressHUD> shownHUD() const;
    std::optional<std::string> hudMessage() const;
    struct AlertInfo {
        std::optional<std::string> title, message;
        std::vector<std::string> buttons;
    };
    std::optional<AlertInfo> alert() const;
    bool tapAlertButton(const std::string& title);
    // The screens of the navigation stack shown (the root's, or the presented navigation's).
    std::vector<std::shared_ptr<platform::ViewController>> navigationStack() const;

    // A picture of the window; written to <build>/snapshots/<name>.png when a name is given.
    std::shared_ptr<platform::Snapshot> snapshot(const std::string& name = "") const;

private:
    // The row's cell, scrolled into sight.
    std::shared_ptr<platform::TableViewCell> cellInSight(const std::shared_ptr<platform::TableView>& table,
                                                         const platform::IndexPath& indexPath);
    std::shared_ptr<platform::Window> window_;
};

}  // namespace testsupport
