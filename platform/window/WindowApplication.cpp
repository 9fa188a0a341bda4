#include "platform/window/WindowApplication.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/Shutdown.h"
#include "platform/WindowLibrary.h"
#include "platform/window/GLibRunLoop.h"

namespace platform::WindowApplication {
namespace {

// GLib watches SIGINT and SIGTERM itself but not SIGCONT: its handler writes a byte to a pipe whose
// other end is a source of the loop (writing to a pipe is safe in a signal handler).
int continuePipe[2] = {-1, -1};

extern "C" void onContinue(int) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(continuePipe[1], &byte, 1);
}

guint watchContinue(std::function<void()>* foreground) {
    if (continuePipe[0] < 0 && ::pipe2(continuePipe, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
    struct sigaction sa {};
    sa.sa_handler = onContinue;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGCONT, &sa, nullptr);
    return g_unix_fd_add(
        continuePipe[0], G_IO_IN,
        [](gint fd, GIOCondition, gpointer f) -> gboolean {
            char buffer[16];
            bool woke = false;
            while (::read(fd, buffer, sizeof buffer) > 0) woke = true;
            if (woke) (*static_cast<std::function<void()>*>(f))();
            return G_SOURCE_CONTINUE;
        },
        foreground);
}

int runWithFrames(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate,
                  std::function<void()> didDisplay) {
    ScreenWindowOptions options;
    options.didDisplay = std::move(didDisplay);
    return run(argc, argv, std::move(delegate), std::move(options));
}

// A program loads this library only to open a window: its entry points are handed over as it loads.
[[maybe_unused]] const bool installed = [] {
    WindowLibrary::install({&initialize, &runWithFrames});
    return true;
}();

}  // namespace

bool initialize() {
    gtk_disable_setlocale();
    return gtk_init_check();
}

int run(int, char**, std::shared_ptr<ApplicationDelegate> delegate, ScreenWindowOptions options) {
    auto app = Application::shared();
    app->setDelegate(std::move(delegate));
    auto loop = GLibRunLoop::install();

    bool ended = false;
    std::function<void()> end = [&] {
        if (ended) return;
        ended = true;
        if (app->state() == ApplicationState::Active) app->enterBackground();
        app->terminate();
        RunLoop::stop();
    };
    std::function<void()> foreground = [app] { app->enterForeground(); };
    options.closeRequested = end;
    auto window = std::make_unique<ScreenWindow>(std::move(options));

    // GLib turns the signals into events of the loop, so nothing waits on a flag.
    auto call = +[](gpointer f) -> gboolean {
        (*static_cast<std::function<void()>*>(f))();
        return G_SOURCE_CONTINUE;
    };
    std::vector<guint> signalSources = {g_unix_signal_add(SIGINT, call, &end), g_unix_signal_add(SIGTERM, call, &end),
                                        watchContinue(&foreground)};

    // A first frame before launching, the launch screen (there is no key window yet): the launch
    // may hold the main thread for a while, and the window should not sit there undrawn meanwhile.
    window->present();
    for (int turns = 0; window->framesDrawn() == 0 && turns < 200; ++turns) loop->iterate(0.01);
    Queue::main()->async([app] { app->finishLaunching(); });
    // Launching reads and parses much that it frees again (bundles, string tables, country lists,
    // images); the first time the loop has nothing left to do, that freed heap goes back to the
    // system instead of staying with the idle program.
    Queue::main()->async([] {
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer) -> gboolean {
                malloc_trim(0);
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
    });
    RunLoop::run();

    ::signal(SIGCONT, SIG_DFL);
    for (guint id : signalSources) {
        if (id) g_source_remove(id);
    }
    window.reset();
    loop->uninstall();
    // What the window's going left for GTK to do (unmapping, the display's replies).
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // What runs on other threads ends before main() returns and the exit handlers begin.
    Shutdown::run();
    return 0;
}

}  // namespace platform::WindowApplication
