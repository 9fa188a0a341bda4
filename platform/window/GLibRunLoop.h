#pragma once
// The main run loop and GLib's main loop as one loop: the main queue becomes a source of the main
// thread's default GLib context, so GTK's events, the frame clock, timers handed over by the
// scheduler and main-queue work all run from the same wait. A task posted from any thread wakes
// that wait through the queue's wake handler; nothing polls. Main thread only.
#include <memory>

#include "platform/RunLoop.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace platform {

class GLibRunLoop : public RunLoopDriver {
public:
    // Attaches the main queue to the default GLib context and makes this the run loop's driver.
    static std::shared_ptr<GLibRunLoop> install();
    // Detaches again: the run loop waits on the main queue alone, as before.
    void uninstall();
    ~GLibRunLoop() override;

    void iterate(double seconds) override;

    GLibRunLoop();
    GLibRunLoop(const GLibRunLoop&) = delete;
    GLibRunLoop& operator=(const GLibRunLoop&) = delete;

private:
    GMainContext* context_ = nullptr;
    GSource* source_ = nullptr;
};

}  // namespace platform
