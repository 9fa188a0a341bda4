/*
 * Watches what is in front. Each screen appearance schedules one check on the main queue, which
 * logs the front screen when it differs from the last one and takes a picture of it. Each progress
 * overlay shown is logged with its text on the next turn. Pictures are numbered PNGs in the
 * snapshot folder and are taken only when a folder was given.
 */
#include "app/Linux/ScreenRecorder.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <typeinfo>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

std::optional<std::string> ScreenRecorder::prepareFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(dir, error);
    // The path must end up a folder; errors from creating it and from checking it share the
    // message below.
    if (!error && !fs::is_directory(dir, error)) return "it is not a folder";
    if (error) return error.message();
    // Permissions alone do not tell (a read-only file system, another owner's folder under root):
    // a file is made and removed.
    std::string probe = dir + "/.write-test-XXXXXX";
    // mkstemp replaces the six X characters in place, which is why the string's own buffer is
    // passed.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

std::shared_ptr<ScreenRecorder> ScreenRecorder::start(std::optional<std::string> snapshotDir) {
    auto recorder = std::make_shared<ScreenRecorder>();
    if (snapshotDir) {
        // A folder that cannot be made shows as a log line at each picture, not as an abort.
        std::error_code ignored;
        std::filesystem::create_directories(*snapshotDir, ignored);
    }
    recorder->dir_ = std::move(snapshotDir);
    std::weak_ptr<ScreenRecorder> weak = recorder;
    recorder->appeared_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::ViewControllerNotification::DidAppear, [weak](const platform::Notification&) {
            auto self = weak.lock();
            // checkPending_ folds several appearances in one turn into a single check.
            if (!self || self->checkPending_) return;
            self->checkPending_ = true;
            platform::Queue::main()->async([weak] {
                if (auto self = weak.lock()) {
                    // The flag is cleared before the check, so an appearance during it schedules
                    // another.
                    self->checkPending_ = false;
                    self->check();
                }
            });
        });
    recorder->overlays_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::ProgressHUDNotification::DidShow, [weak](const platform::Notification& note) {
            // The object is the overlay as a view; its texts are set right after it shows.
            auto view = std::static_pointer_cast<platform::View>(note.object);
            // The cast gives null when the object is not a ProgressHUD, and the weak lock then
            // fails, so nothing is logged.
            std::weak_ptr<platform::ProgressHUD> hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view);
            platform::Queue::main()->async([weak, hud] {
                auto self = weak.lock();
                auto shown = hud.lock();
                // Nothing is logged when the overlay is gone or already hidden by the next turn.
                if (self && shown && shown->isShowing()) self->recordOverlay(*shown);
            });
        });
    return recorder;
}

std::shared_ptr<platform::ViewController> ScreenRecorder::frontScreen() {
    auto window = platform::Application::shared()->keyWindow();
    auto vc = window ? window->rootViewController() : nullptr;
    // A presented screen is followed before a navigation stack; the walk stops at a screen that
    // presents nothing and is not a navigation controller with a top screen.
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
    // The mangled typeid name becomes a readable C++ name; if demangling fails, the raw name is
    // kept.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler's buffer comes from malloc, so it is released with free, which also accepts
    // null.
    std::free(demangled);
    return name;
}

void ScreenRecorder::check() {
    auto front = frontScreen();
    // The same screen, or no screen, logs nothing. last_ is weak, so a screen that is gone never
    // matches a new one.
    if (!front || front == last_.lock()) return;
    last_ = front;
    std::string name = screenName(*front);
    // A title is quoted when present, giving a line such as screen: Name "Title".
    platform::Log::write("screen: " + name + (front->title() ? " \"" + *front->title() + "\"" : ""));
    picture(name);
}

void ScreenRecorder::recordOverlay(const platform::ProgressHUD& hud) {
    // The details text is used when it is not empty.
    std::string text = hud.detailsLabelText().empty() ? hud.labelText() : hud.detailsLabelText();
    auto front = frontScreen();
    std::string name = front ? screenName(*front) : "window";
    platform::Log::write("overlay: " + name + " \"" + text + "\"");
    picture(name + "-overlay");
}

void ScreenRecorder::picture(const std::string& name) {
    if (!dir_) return;
    auto window = platform::Application::shared()->keyWindow();
    char number[8];
    // The counter increments before formatting and wraps at 1000, so pictures run 001 to 999 and
    // then 000, always three digits.
    std::snprintf(number, sizeof number, "%03d", ++count_ % 1000);
    std::string path = *dir_ + "/" + number + "-" + name + ".png";
    // A failed shot or write becomes a warning, and warnings show on the terminal too.
    if (auto shot = platform::Snapshot::ofView(window); !shot || !shot->writePNG(path)) {
        platform::Log::warning("screen: cannot write " + path);
    }
}
