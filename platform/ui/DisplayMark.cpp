#include "platform/ui/DisplayMark.h"

#include "platform/Queue.h"

namespace platform {
namespace {

struct MarkState {
    bool set = false;
    std::function<void()> observer;
};

MarkState& state() {
    static auto* s = new MarkState();
    return *s;
}

}  // namespace

void DisplayMark::set() {
    // A view made on another thread shows only once added on the main thread, which marks again.
    if (!isMainThread()) return;
    auto& s = state();
    if (s.set) return;
    s.set = true;
    if (s.observer) s.observer();
}

bool DisplayMark::isSet() { return state().set; }

void DisplayMark::clear() { state().set = false; }

void DisplayMark::setObserver(std::function<void()> observer) { state().observer = std::move(observer); }

}  // namespace platform
