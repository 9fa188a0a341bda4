#include "app/Linux/ScreenRecorder.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

std::shared_ptr<ScreenRecorder> ScreenRecorder::start(std::optional<std::string> snapshotDir) {
    auto recorder = std::make_shared<ScreenRecorder>();
    if (snapshotDir) std::filesystem::create_directories(*snapshotDir);
    recorder->dir_ = std::move(snapshotDir);
    std::weak_ptr<ScreenRecorder> weak = recorder;
    recorder->appeared_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::ViewControllerNotification::DidAppear, [weak](const platform::Notification&) {
            auto self = weak.lock();
            if (!self || self->checkPending_) return;
            self->checkPending_ = true;
            platform::Queue::main()->async([weak] {
                if (auto self = weak.lock()) {
                    self->checkPending_ = false;
                    self->check();
                }
            });
        });
    return recorder;
}

std::shared_ptr<platform::ViewController> ScreenRecorder::frontScreen() {
    auto window = platform::Application::shared()->keyWindow();
    auto vc = window ? window->rootViewController() : nullptr;
    while (vc) {
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
        } else if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(vc);
                   nav && nav->topViewController()) {
            vc = nav->topViewController();
        } else {
            break;
        }
    }
    return vc;
}

std::string ScreenRecorder::screenName(const platform::ViewController& vc) {
    const char* mangled = typeid(vc).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

void ScreenRecorder::check() {
    auto front = frontScreen();
    if (!front || front == last_.lock()) return;
    last_ = front;
    std::string name = screenName(*front);
    platform::Log::write("screen: " + name + (front->title() ? " \"" + *front->title() + "\"" : ""));
    if (!dir_) return;
    auto window = platform::Application::shared()->keyWindow();
    char number[8];
    std::snprintf(number, sizeof number, "%03d", ++count_ % 1000);
    std::string path = *dir_ + "/" + number + "-" + name + ".png";
    if (auto shot = platform::Snapshot::ofView(window); !shot || !shot->writePNG(path)) {
        platform::Log::write("screen: cannot write " + path);
    }
}
