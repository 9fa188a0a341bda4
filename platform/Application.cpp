#include "platform/Application.h"

#include <atomic>
#include <csignal>

#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/Shutdown.h"

namespace platform {

std::shared_ptr<Application> Application::shared() {
    static auto* app = new std::shared_ptr<Application>(std::make_shared<Application>());
    return *app;
}

void Application::notify(const char* name) { NotificationCenter::defaultCenter()->post(name, shared_from_this()); }

bool Application::finishLaunching(const nlohmann::json& options) {
    auto self = shared_from_this();
    bool ok = delegate_ ? delegate_->didFinishLaunching(self, options) : true;
    notify(ApplicationNotification::DidFinishLaunching);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(self);
    notify(ApplicationNotification::DidBecomeActive);
    return ok;
}

void Application::enterBackground() {
    auto self = shared_from_this();
    if (delegate_) delegate_->willResignActive(self);
    notify(ApplicationNotification::WillResignActive);
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground(self);
    notify(ApplicationNotification::DidEnterBackground);
}

void Application::enterForeground() {
    auto self = shared_from_this();
    if (delegate_) delegate_->willEnterForeground(self);
    notify(ApplicationNotification::WillEnterForeground);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(self);
    notify(ApplicationNotification::DidBecomeActive);
}

void Application::terminate() {
    if (delegate_) delegate_->willTerminate(shared_from_this());
    notify(ApplicationNotification::WillTerminate);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : windows_) {
        if (auto window = w.lock()) out.push_back(window);
    }
    return out;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    for (const auto& w : windows_) {
        if (w.lock() == window) return;
    }
    windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

namespace {
// One bit per signal received and not yet handled: a SIGCONT right after a SIGTERM (as `timeout`
// and `kill` send them) must not hide it.
std::atomic<unsigned long> pendingSignals{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free, "read and written from a signal handler");
// Only records the signal and wakes the run loop, which looks at it between tasks.
extern "C" void onSignal(int sig) {
    pendingSignals.fetch_or(1UL << sig);
    RunLoop::wake();
}
}  // namespace

int ApplicationMain(int, char**, std::shared_ptr<ApplicationDelegate> delegate) {
    auto app = Application::shared();
    app->setDelegate(std::move(delegate));
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGCONT}) ::sigaction(sig, &sa, nullptr);
    Queue::main()->async([app] { app->finishLaunching(); });
    for (;;) {
        // Sleeps until work is posted or a signal arrives.
        while (pendingSignals == 0) RunLoop::runOnce(-1);
        unsigned long received = pendingSignals.exchange(0);
        if (received == (1UL << SIGCONT)) {
            // Back from a stop (Ctrl-Z, fg): the phone's return to the foreground.
            app->enterForeground();
            continue;
        }
        app->terminate();
        // What runs on other threads ends before main() returns and the exit handlers begin.
        Shutdown::run();
        return 0;
    }
}

}  // namespace platform
