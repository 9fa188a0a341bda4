// A small program on the desktop window, for the run-loop tests: a repeating timer and work posted
// to the main queue from another thread each print a numbered line, and each of the application's
// notifications prints its name. It shows the platform's input test screen and ends when asked.
// With WINDOW_LOOP_LEAK set it loses one allocation of its own on the way out, for the leak
// checker's test.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/Timer.h"
#include "platform/ui/Window.h"
#include "platform/window/WindowApplication.h"
#include "tests/support/InputTestScreen.h"

namespace {

class LoopDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunching(const std::shared_ptr<platform::Application>&, const nlohmann::json&) override {
        window = std::make_shared<platform::Window>();
        window->setRootViewController(std::make_shared<testsupport::InputTestScreen>());
        window->makeKeyAndVisible();
        timer = platform::Timer::scheduled(
            0.05, true, [this](const std::shared_ptr<platform::Timer>&) { std::printf("timer %d\n", ++ticks); });
        return true;
    }
    void willTerminate(const std::shared_ptr<platform::Application>&) override { timer->invalidate(); }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::Timer> timer;
    int ticks = 0;
};

// Kept out of line so that the leak checker's report names it.
__attribute__((noinline)) void loseAnAllocationOnPurpose() {
    static int* volatile lost;
    lost = new int[32]{};
    lost = nullptr;
    (void)lost;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!platform::WindowApplication::initialize()) {
        std::fprintf(stderr, "no display\n");
        return 3;
    }
    auto center = platform::NotificationCenter::defaultCenter();
    std::vector<std::unique_ptr<platform::ObserverToken>> observers;
    for (const char* name :
         {platform::ApplicationNotification::DidFinishLaunching, platform::ApplicationNotification::WillResignActive,
          platform::ApplicationNotification::DidEnterBackground, platform::ApplicationNotification::WillEnterForeground,
          platform::ApplicationNotification::DidBecomeActive, platform::ApplicationNotification::WillTerminate}) {
        observers.push_back(center->addObserver(
            name, [name](const platform::Notification&) { std::printf("notification %s\n", name); }));
    }

    // Work from another thread: each post has to wake the loop by itself.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        int n = 0;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            platform::Queue::main()->async([k = ++n] { std::printf("work %d\n", k); });
        }
    });

    platform::ScreenWindowOptions options;
    options.title = "window loop";
    int status = platform::WindowApplication::run(argc, argv, std::make_shared<LoopDelegate>(), std::move(options));
    stop = true;
    worker.join();
    if (std::getenv("WINDOW_LOOP_LEAK") != nullptr) loseAnAllocationOnPurpose();
    std::printf("exit %d\n", status);
    return status;
}
