#include "platform/ui/DisplayMark.h"

#include "platform/Queue.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

struct MarkState {
    bool set = false;
    std::function<void()> observer;
    // Since the last frame: a mark of the whole screen, or the union of the regions marked.
    bool whole = false;
    std::optional<Rect> area;
    // The region open now; the task under way, and the union of the regions it opened.
    std::optional<Rect> open;
    bool taskRunning = false;
    std::optional<Rect> taskRegions;
};

MarkState& state() {
    static auto* s = new MarkState();
    return *s;
}

void mark(const std::optional<Rect>& region) {
    auto& s = state();
    if (region) {
        s.area = s.area ? s.area->unionWith(*region) : *region;
    } else {
        s.whole = true;
    }
    if (s.set) return;
    s.set = true;
    if (s.observer) s.observer();
}

}  // namespace

void DisplayMark::set() {
    // A view made on another thread shows only once added on the main thread, which marks again.
    if (!isMainThread()) return;
    mark(state().open);
}

bool DisplayMark::isSet() { return state().set; }

void DisplayMark::clear() {
    auto& s = state();
    s.set = false;
    s.whole = false;
    s.area.reset();
}

void DisplayMark::setObserver(std::function<void()> observer) { state().observer = std::move(observer); }

std::optional<Rect> DisplayMark::damage() {
    auto& s = state();
    if (s.whole || !s.area) return std::nullopt;
    return s.area;
}

DisplayMark::Region::Region(const View& view) {
    if (!isMainThread()) return;
    auto& s = state();
    outer_ = s.open;
    Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    s.open = inWindow;
    if (s.taskRunning) s.taskRegions = s.taskRegions ? s.taskRegions->unionWith(inWindow) : inWindow;
}

DisplayMark::Region::~Region() {
    if (!isMainThread()) return;
    state().open = outer_;
}

DisplayMark::Task::Task() {
    auto& s = state();
    outerRunning_ = s.taskRunning;
    outerRegions_ = s.taskRegions;
    s.taskRunning = true;
    s.taskRegions.reset();
}

DisplayMark::Task::~Task() {
    auto& s = state();
    auto regions = s.taskRegions;
    s.taskRunning = outerRunning_;
    s.taskRegions = outerRegions_;
    mark(regions);
}

}  // namespace platform
