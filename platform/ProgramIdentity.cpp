/*
 * Keeps one process-wide program identity behind a mutex. current() fills it from the executable's
 * short name on first use unless set() has stored one, and the environment helpers build variable
 * names from its prefix and read them with getenv.
 */
#include "platform/ProgramIdentity.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

ProgramIdentity fromExecutable() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "program";
    std::string prefix;
    // Each byte that is not a letter or digit becomes "_", so the name "my-app" gives the prefix
    // "MY_APP".
    for (unsigned char c : name) prefix += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    return {name, name, name + "KeyedArchive", prefix};
}

struct IdentitySlot {
    // Set by the program's start-up on the main thread; read by log lines from any thread.
    std::mutex mutex;
    std::optional<ProgramIdentity> identity;
};

IdentitySlot& slot() {
    static auto* s = new IdentitySlot();  // never destroyed: threads may log during exit
    return *s;
}

}  // namespace

ProgramIdentity ProgramIdentity::current() {
    std::lock_guard lock(slot().mutex);
    // Filled once from the executable when nothing was set; a set() at any time replaces the
    // identity for every later caller.
    if (!slot().identity) slot().identity = fromExecutable();
    return *slot().identity;
}

void ProgramIdentity::set(ProgramIdentity identity) {
    std::lock_guard lock(slot().mutex);
    slot().identity = std::move(identity);
}

std::string ProgramIdentity::environmentName(const std::string& suffix) {
    return current().environmentPrefix + "_" + suffix;
}

std::optional<std::string> ProgramIdentity::environment(const std::string& suffix) {
    if (const char* value = std::getenv(environmentName(suffix).c_str())) return std::string(value);
    return std::nullopt;
}

}  // namespace platform
