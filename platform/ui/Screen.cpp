/*
 * Holds one process-wide visibility flag that starts visible; setVisible posts the change
 * notification only when exchange shows the old value differed.
 */
#include "platform/ui/Screen.h"

#include <atomic>

#include "platform/NotificationCenter.h"

namespace platform {
namespace {

std::atomic<bool>& visible() {
    static std::atomic<bool> shown{true};
    return shown;
}

}  // namespace

bool Screen::isVisible() { return visible(); }

void Screen::setVisible(bool shown) {
    if (visible().exchange(shown) == shown) return;
    NotificationCenter::defaultCenter()->post(kVisibilityDidChangeNotification);
}

}  // namespace platform
