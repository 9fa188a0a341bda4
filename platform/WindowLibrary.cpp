#include "platform/WindowLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/Log.h"

namespace platform::WindowLibrary {
namespace {

EntryPoints& installed() {
    static auto* entryPoints = new EntryPoints();
    return *entryPoints;
}

// GTK opens X11 (DISPLAY), Wayland (WAYLAND_DISPLAY) or the backend GDK_BACKEND names.
bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

bool initialize() {
    if (!installed().initialize) {
        if (!displayNamed()) return false;
        // Kept for the life of the process: its exit handlers and GLib's threads need it.
        if (!::dlopen(PLATFORM_WINDOW_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL) &&
            !::dlopen(PLATFORM_WINDOW_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL)) {
            const char* error = ::dlerror();
            Log::write(std::string("the window library cannot be loaded: ") +
                       (error ? error : PLATFORM_WINDOW_LIBRARY_NAME));
            return false;
        }
        if (!installed().initialize) return false;
    }
    return installed().initialize();
}

int run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate, std::function<void()> didDisplay) {
    return installed().run(argc, argv, std::move(delegate), std::move(didDisplay));
}

void install(EntryPoints entryPoints) { installed() = std::move(entryPoints); }

}  // namespace platform::WindowLibrary
