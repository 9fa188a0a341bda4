/*
 * Builds file locations under a data root chosen in order: a test override, the prefixed DATA_ROOT
 * variable, XDG_DATA_HOME plus the data folder, then HOME or /tmp plus .local/share and the
 * folder.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>

#include "platform/ProgramIdentity.h"

namespace platform {

namespace {
std::mutex& rootMutex() {
    static auto* m = new std::mutex();
    return *m;
}
std::string& rootOverride() {
    // The empty string means no override, so setDataRoot("") restores the environment's choice.
    static auto* s = new std::string();
    return *s;
}
}  // namespace

std::string Paths::dataRoot() {
    {
        std::lock_guard lock(rootMutex());
        if (!rootOverride().empty()) return rootOverride();
    }
    if (auto root = ProgramIdentity::environment("DATA_ROOT"); root && !root->empty()) return *root;
    std::string folder = ProgramIdentity::current().dataFolder;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/" + folder;
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the root is "/tmp/.local/share/<folder>".
    return std::string(home && *home ? home : "/tmp") + "/.local/share/" + folder;
}

void Paths::setDataRoot(const std::string& root) {
    std::lock_guard lock(rootMutex());
    rootOverride() = root;
}

// Each call works out the root again, so a later override changes every later path.
std::string Paths::documents() { return dataRoot() + "/Documents"; }
std::string Paths::library() { return dataRoot() + "/Library"; }
std::string Paths::caches() { return dataRoot() + "/Library/Caches"; }
std::string Paths::preferences() { return dataRoot() + "/Library/Preferences"; }

}  // namespace platform
