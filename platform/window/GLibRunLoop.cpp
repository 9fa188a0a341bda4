#include "platform/window/GLibRunLoop.h"

#include <cmath>

#include <glib.h>

#include "platform/MainQueue.h"
#include "platform/ui/DisplayMark.h"

namespace platform {
namespace {

gboolean prepare(GSource*, gint* timeout) {
    *timeout = -1;
    return MainQueue::shared()->hasPendingTasks();
}

gboolean check(GSource*) { return MainQueue::shared()->hasPendingTasks(); }

// One task a turn, so that a condition a caller pumps for is looked at after each task, and GTK's
// events get their turn between tasks.
gboolean dispatch(GSource*, GSourceFunc, gpointer) {
    auto queue = MainQueue::shared();
    if (auto task = queue->take(0)) {
        // Screens change from tasks (replies, timers, pushes) through setters that do not all mark
        // the display themselves; a task may have changed any of them, unless it says which part.
        DisplayMark::Task marks;
        runAsCurrent(queue, *task);
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queueSourceFuncs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

}  // namespace

GLibRunLoop::GLibRunLoop() : context_(g_main_context_ref(g_main_context_default())) {
    source_ = g_source_new(&queueSourceFuncs, sizeof(GSource));
    g_source_set_priority(source_, G_PRIORITY_DEFAULT);
    g_source_set_name(source_, "main queue");
    g_source_attach(source_, context_);
}

GLibRunLoop::~GLibRunLoop() {
    MainQueue::shared()->setWakeHandler(nullptr);
    g_source_destroy(source_);
    g_source_unref(source_);
    g_main_context_unref(context_);
}

std::shared_ptr<GLibRunLoop> GLibRunLoop::install() {
    auto loop = std::make_shared<GLibRunLoop>();
    GMainContext* context = loop->context_;
    // g_main_context_wakeup is safe from any thread; the context outlives the handler (it is the
    // default one, and the handler is removed before the reference is dropped).
    MainQueue::shared()->setWakeHandler([context] { g_main_context_wakeup(context); });
    RunLoop::setDriver(loop);
    return loop;
}

void GLibRunLoop::uninstall() {
    MainQueue::shared()->setWakeHandler(nullptr);
    if (RunLoop::driver().get() == this) RunLoop::setDriver(nullptr);
}

void GLibRunLoop::iterate(double seconds) {
    if (seconds == 0) {
        g_main_context_iteration(context_, FALSE);
        return;
    }
    GSource* limit = nullptr;
    if (seconds > 0) {
        limit = g_timeout_source_new(static_cast<guint>(std::ceil(seconds * 1000)));
        g_source_set_callback(
            limit, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(limit, context_);
    }
    g_main_context_iteration(context_, TRUE);
    if (limit) {
        g_source_destroy(limit);
        g_source_unref(limit);
    }
}

}  // namespace platform
