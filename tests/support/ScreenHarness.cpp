/*
 * Drives a window of the platform UI toolkit under a virtual clock as a finger would: gestures go
 * through the window's hit testing and touch events, then the run loop is drained so whatever they
 * queued has run before the method returns. Queries walk the visible view tree with visit and read
 * text from buttons, labels, text fields and web views; where several match, the last one visited
 * is the front-most. SetUp must run first because it creates window_, which launch may replace
 * with the application's key window; TearDown ends editing and detaches the root controller before
 * dropping the window.
 */
#include "tests/support/ScreenHarness.h"

#include <algorithm>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/WebView.h"

namespace testsupport {
namespace {

using platform::View;

// Depth first, front-most last, skipping what is hidden.
void visit(const std::shared_ptr<View>& view, const std::function<void(const std::shared_ptr<View>&)>& f) {
    // A hidden or nearly transparent view prunes its whole subtree; parents come before children
    // and later subviews after earlier ones.
    if (!view || view->isHidden() || view->alpha() <= 0.01) return;
    f(view);
    for (auto& sub : view->subviews()) visit(sub, f);
}

std::optional<std::string> textOf(const std::shared_ptr<View>& v) {
    // The first matching type wins; a button with no title yields an empty optional.
    if (auto b = std::dynamic_pointer_cast<platform::Button>(v)) return b->currentTitle();
    if (auto l = std::dynamic_pointer_cast<platform::Label>(v)) return l->text();
    if (auto f = std::dynamic_pointer_cast<platform::TextField>(v)) return f->text();
    if (auto w = std::dynamic_pointer_cast<platform::WebView>(v)) return w->text();
    return std::nullopt;
}

std::shared_ptr<platform::ViewController> topPresented(std::shared_ptr<platform::ViewController> vc) {
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

}  // namespace

void ScreenHarness::SetUp() {
    PlatformTest::SetUp();
    // The virtual clock is set before the window exists, so advance alone moves time for
    // everything the screens schedule.
    platform::Clock::useVirtual();
    window_ = std::make_shared<platform::Window>();
    window_->makeKeyAndVisible();
}

void ScreenHarness::TearDown() {
    // Editing ends while the views are still attached to the window.
    if (auto fr = View::currentFirstResponder()) fr->resignFirstResponder();
    if (window_) window_->setRootViewController(nullptr);
    window_.reset();
    PlatformTest::TearDown();
}

void ScreenHarness::show(const std::shared_ptr<platform::ViewController>& vc) {
    window_->setRootViewController(vc);
    window_->layoutIfNeeded();
    // Draining runs the work that setting the root controller queued, so the screen is settled
    // when show returns.
    platform::RunLoop::drain();
}

bool ScreenHarness::launch(const std::shared_ptr<platform::ApplicationDelegate>& delegate) {
    auto app = platform::Application::shared();
    app->setDelegate(delegate);
    bool ok = app->finishLaunching();
    platform::RunLoop::drain();
    // Without a key window the harness keeps its own window.
    if (auto key = app->keyWindow()) window_ = key;
    return ok;
}

bool ScreenHarness::tapAt(platform::Point p) { return window_->tap(p) != nullptr; }

bool ScreenHarness::tap(const std::shared_ptr<View>& view) {
    if (!view) return false;
    window_->layoutIfNeeded();
    auto b = view->bounds();
    auto p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
    auto hit = window_->tap(p);
    // The touch is delivered whatever it hits; true only when that is the view or inside it, so a
    // covering view makes the tap report false.
    return hit && (hit == view || hit->isDescendantOfView(*view));
}

bool ScreenHarness::tapText(const std::string& text) {
    auto v = findText(text);
    return v && tap(v);
}

void ScreenHarness::longPress(const std::shared_ptr<View>& view, double seconds) {
    window_->layoutIfNeeded();
    auto b = view->bounds();
    auto p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
    window_->touchDown(p);
    // The finger stays down for `seconds` of virtual time; advance drains the run loop meanwhile.
    advance(seconds);
    window_->touchUp(p);
    platform::RunLoop::drain();
}

bool ScreenHarness::drag(const std::shared_ptr<View>& view, platform::Point from, platform::Point to, int steps,
                         const std::function<void()>& hold) {
    if (!view) return false;
    window_->layoutIfNeeded();
    auto start = view->convertPointToView(from, nullptr);
    auto end = view->convertPointToView(to, nullptr);
    auto hit = window_->touchDown(start);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Linear steps: 4 steps from y 100 to 200 move through 125, 150, 175 and 200, draining
        // after each.
        double f = static_cast<double>(i) / steps;
        window_->touchMoved({start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f});
        platform::RunLoop::drain();
    }
    // `hold` runs with the finger still down, before it lifts at `end`.
    if (hold) hold();
    window_->touchUp(end);
    platform::RunLoop::drain();
    window_->layoutIfNeeded();
    // The result reflects only where the touch began.
    return hit && (hit == view || hit->isDescendantOfView(*view));
}

bool ScreenHarness::swipeRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    auto cell = cellInSight(table, indexPath);
    if (!cell) return false;
    auto b = cell->bounds();
    // Right to left across 80% of the cell's width along its middle line.
    return drag(cell, {b.width() * 0.9, b.midY()}, {b.width() * 0.1, b.midY()});
}

bool ScreenHarness::pull(const std::shared_ptr<platform::ScrollView>& scrollView, double distance) {
    window_->layoutIfNeeded();
    auto b = scrollView->bounds();
    // Just below the top of what shows (the content inset keeps the bars' part out of reach).
    double y = b.minY() + scrollView->contentInset().top + 10;
    return drag(scrollView, {b.midX(), y}, {b.midX(), y + distance}, 12);
}

// Taps only when the field is not editing yet, so a second call appends without moving focus.
void ScreenHarness::type(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    if (!field->isEditing()) tap(field);
    field->insertText(text);
    platform::RunLoop::drain();
}

void ScreenHarness::type(const std::shared_ptr<platform::SearchBar>& bar, const std::string& text) {
    // A bar that heads a list may be scrolled out of sight above it: the list is pulled down first,
    // as a person would.
    for (auto v = bar->superview(); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(v);
        if (!scroll) continue;
        window_->layoutIfNeeded();
        // The bar's top in the scroll view's content, less the inset: an offset beyond it means
        // the bar is hidden above, and the offset is set so it sits just under the bars. Only the
        // nearest enclosing scroll view is adjusted.
        double top = bar->convertPointToView({0, 0}, scroll.get()).y - scroll->contentInset().top;
        if (top < scroll->contentOffset().y) scroll->setContentOffset({scroll->contentOffset().x, top});
        break;
    }
    type(bar->searchField(), text);
}

void ScreenHarness::pressReturn(const std::shared_ptr<platform::TextField>& field) {
    field->returnKey();
    platform::RunLoop::drain();
}

std::shared_ptr<platform::TableViewCell> ScreenHarness::cellInSight(const std::shared_ptr<platform::TableView>& table,
                                                                    const platform::IndexPath& indexPath) {
    window_->layoutIfNeeded();
    // Scrolls as little as needed, without animation; the second layout makes the cell exist
    // before it is asked for, and it may still be null.
    table->scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::None, false);
    window_->layoutIfNeeded();
    return table->cellForRowAtIndexPath(indexPath);
}

bool ScreenHarness::tapRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    auto cell = cellInSight(table, indexPath);
    if (!cell) return false;
    // Spots along the middle line of the cell, from its centre outwards.
    auto b = cell->bounds();
    for (double dx : {0.5, 0.1, 0.9, 0.3, 0.7, 0.02, 0.98}) {
        auto p = cell->convertPointToView({b.minX() + b.width() * dx, b.midY()}, nullptr);
        // hitTest first, so a spot covered by a subview such as a button or accessory is skipped
        // rather than tapped.
        if (window_->hitTest(p) == cell) return window_->tap(p) == cell;
    }
    return false;
}

bool ScreenHarness::tapSectionIndexTitle(const std::shared_ptr<platform::TableView>& table, const std::string& title) {
    window_->layoutIfNeeded();
    auto index = table->sectionIndexView();
    if (!index || index->isHidden()) return false;
    const auto& titles = index->titles();
    auto it = std::find(titles.begin(), titles.end(), title);
    if (it == titles.end()) return false;
    // The first title equal to `title` is tapped; the hit must be the index view itself.
    auto r = index->rectForTitleAtIndex(it - titles.begin());
    auto hit = window_->tap(index->convertPointToView({r.midX(), r.midY()}, nullptr));
    window_->layoutIfNeeded();
    return hit == index;
}

std::vector<std::vector<std::string>> ScreenHarness::visibleRowTexts(
    const std::shared_ptr<platform::TableView>& table) const {
    window_->layoutIfNeeded();
    std::vector<std::vector<std::string>> rows;
    for (auto& cell : table->visibleCells()) {
        // One entry per visible cell, in visibleCells order, with non-empty texts in visit order.
        auto& row = rows.emplace_back();
        visit(cell, [&](const std::shared_ptr<View>& v) {
            // A button's own title label is the button's text, already taken.
            auto button = std::dynamic_pointer_cast<platform::Button>(v->superview());
            if (button && button->titleLabel() == v) return;
            if (auto t = textOf(v); t && !t->empty()) row.push_back(*t);
        });
    }
    return rows;
}

bool ScreenHarness::turnPicker(const std::shared_ptr<platform::PickerView>& picker, long component, long row) {
    window_->layoutIfNeeded();
    auto wheel = picker->wheelForComponent(component);
    if (!wheel || row < 0 || row >= picker->numberOfRowsInComponent(component)) return false;
    double height = picker->rowHeightForComponent(component);
    // A finger that stays on the wheel: at most a third of its height per drag.
    long perDrag = std::max(1L, static_cast<long>(wheel->bounds().height() / 3 / height));
    // Capped at 100 drags; a drag that does not start on the wheel gives false at once.
    for (int drags = 0; picker->selectedRowInComponent(component) != row && drags < 100; ++drags) {
        long rows = std::clamp(row - picker->selectedRowInComponent(component), -perDrag, perDrag);
        auto b = wheel->bounds();
        // The drag is centred on the wheel: for 2 rows of 36 pt the finger goes from midY + 36 to
        // midY - 36, upwards for a later row.
        platform::Point from{b.midX(), b.midY() + static_cast<double>(rows) * height / 2};
        platform::Point to{b.midX(), from.y - static_cast<double>(rows) * height};
        if (!drag(wheel, from, to)) return false;
    }
    return picker->selectedRowInComponent(component) == row;
}

void ScreenHarness::advance(double seconds) {
    platform::Clock::advance(seconds);
    platform::RunLoop::drain();
}

std::vector<std::string> ScreenHarness::texts() const {
    std::vector<std::string> out;
    window_->layoutIfNeeded();
    visit(window_, [&](const std::shared_ptr<View>& v) {
        // Unlike visibleRowTexts, a button's title label is not skipped here.
        if (auto t = textOf(v); t && !t->empty()) out.push_back(*t);
    });
    return out;
}

std::shared_ptr<View> ScreenHarness::findText(const std::string& text) const {
    std::shared_ptr<View> found;
    window_->layoutIfNeeded();
    visit(window_, [&](const std::shared_ptr<View>& v) {
        // Only the first match in visit order is kept, and the text must be equal, not contained.
        if (found) return;
        if (auto t = textOf(v); t && *t == text) {
            // A button's own title label stands for the button.
            auto parent = v->superview();
            auto button = std::dynamic_pointer_cast<platform::Button>(parent);
            found = button && button->titleLabel() == v ? parent : v;
        }
    });
    return found;
}

bool ScreenHarness::showsText(const std::string& text) const { return findText(text) != nullptr; }

std::shared_ptr<platform::ProgressHUD> ScreenHarness::shownHUD() const {
    std::shared_ptr<platform::ProgressHUD> top;
    visit(window_, [&](const std::shared_ptr<View>& v) {
        // The last showing HUD visited is kept, the front-most one.
        if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(v); hud && hud->isShowing()) top = hud;
    });
    return top;
}

std::optional<std::string> ScreenHarness::hudMessage() const {
    auto top = shownHUD();
    if (!top) return std::nullopt;
    // The details text wins when it is not empty.
    return top->detailsLabelText().empty() ? top->labelText() : top->detailsLabelText();
}

std::optional<ScreenHarness::AlertInfo> ScreenHarness::alert() const {
    std::shared_ptr<platform::AlertPanel> panel;
    visit(window_, [&](const std::shared_ptr<View>& v) {
        if (auto p = std::dynamic_pointer_cast<platform::AlertPanel>(v)) panel = p;
    });
    if (!panel) return std::nullopt;
    AlertInfo info{panel->title(), panel->message(), {}};
    // A button without a title is listed as an empty string.
    for (auto& b : panel->buttons()) info.buttons.push_back(b->currentTitle().value_or(""));
    return info;
}

bool ScreenHarness::tapAlertButton(const std::string& title) {
    std::shared_ptr<platform::AlertPanel> panel;
    visit(window_, [&](const std::shared_ptr<View>& v) {
        if (auto p = std::dynamic_pointer_cast<platform::AlertPanel>(v)) panel = p;
    });
    if (!panel) return false;
    for (auto& b : panel->buttons()) {
        // The first button with that title is tapped; the result is whether the tap landed on it.
        if (b->currentTitle() == title) return tap(b);
    }
    return false;
}

std::vector<std::shared_ptr<platform::ViewController>> ScreenHarness::navigationStack() const {
    // The front-most navigation controller: a presented one, else the root.
    for (auto vc = topPresented(window_->rootViewController()); vc; vc = vc->presentingViewController()) {
        if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(vc)) return nav->viewControllers();
    }
    return {};
}

std::shared_ptr<platform::Snapshot> ScreenHarness::snapshot(const std::string& name) const {
    auto shot = platform::Snapshot::ofView(window_);
    // The PNG is written under binaryDir() only for a taken shot with a non-empty name; the shot
    // is returned either way.
    if (shot && !name.empty()) {
        std::string dir = binaryDir() + "/snapshots";
        std::filesystem::create_directories(dir);
        shot->writePNG(dir + "/" + name + ".png");
    }
    return shot;
}

}  // namespace testsupport
