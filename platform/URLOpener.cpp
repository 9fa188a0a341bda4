/*
 * Opens an address by starting an opener program with the address as its only argument. The
 * program is URL_OPENER from the program's environment when it is set and not empty, else
 * xdg-open. A detached thread reaps the child. URLOpener routes calls through a provider slot
 * whose default is the system opener and which setProvider replaces; RecordingURLOpener keeps the
 * addresses it is given.
 */
#include "platform/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "platform/Log.h"
#include "platform/ProgramIdentity.h"
#include "platform/ProviderSlot.h"

extern char** environ;

namespace platform {

namespace {

class SystemURLOpener : public URLOpenerProvider {
public:
    bool openURL(const std::string& url) override {
        auto configured = ProgramIdentity::environment("URL_OPENER");
        std::string program = configured && !configured->empty() ? *configured : "xdg-open";
        std::vector<std::string> argv = {program, url};
        std::vector<char*> args;
        // The strings in argv stay alive for the call, so args can point into them.
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawnp searches PATH; only a failure to start counts, and the opener's exit status
        // is never looked at.
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
            Log::warning("cannot start " + program + " to open an address");
            return false;
        }
        // The opener may outlive this call (a browser starting); it is reaped when it ends.
        std::thread([pid] {
            int status = 0;
            // Retried when a signal interrupts the wait.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }
};

ProviderSlot<URLOpenerProvider, SystemURLOpener>& slot() {
    static auto* s = new ProviderSlot<URLOpenerProvider, SystemURLOpener>();
    return *s;
}

}  // namespace

bool URLOpener::openURL(const std::string& url) {
    // An address never begins with "-"; the opener would take such a text for one of its options.
    if (url.empty() || url[0] == '-') return false;
    return slot().get()->openURL(url);
}

void URLOpener::setProvider(std::shared_ptr<URLOpenerProvider> provider) { slot().set(std::move(provider)); }

bool RecordingURLOpener::openURL(const std::string& url) {
    // opened() copies the list under the same mutex.
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    return true;
}

std::vector<std::string> RecordingURLOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace platform
