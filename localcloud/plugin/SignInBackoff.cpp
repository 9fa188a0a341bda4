#include "localcloud/plugin/SignInBackoff.h"

#include <algorithm>

namespace localcloud {

namespace {
// A source that has not failed for this long starts again from the first wait.
constexpr auto kForgetAfter = std::chrono::seconds(60);
constexpr std::size_t kManySources = 4096;
}  // namespace

std::string SignInBackoff::keyOf(const std::string& address, const std::string& username) {
    // A user name cannot hold a NUL byte: the pair cannot be confused with another.
    return address + '\0' + username;
}

bool SignInBackoff::mayCheck(const std::string& address, const std::string& username, Clock::time_point now) const {
    auto found = sources_.find(keyOf(address, username));
    return found == sources_.end() || now >= found->second.heldUntil;
}

std::chrono::milliseconds SignInBackoff::failed(const std::string& address, const std::string& username,
                                                Clock::time_point now) {
    if (sources_.size() >= kManySources) forgetOld(now);
    Source& source = sources_[keyOf(address, username)];
    if (source.failures > 0 && now - source.heldUntil > kForgetAfter) source.failures = 0;
    source.failures = std::min(source.failures + 1, 16);
    auto wait = std::min<std::chrono::milliseconds>(kFirstWait * (1 << (source.failures - 1)), kLongestWait);
    source.heldUntil = now + wait;
    return wait;
}

void SignInBackoff::succeeded(const std::string& address, const std::string& username) {
    sources_.erase(keyOf(address, username));
}

void SignInBackoff::forgetOld(Clock::time_point now) {
    std::erase_if(sources_, [now](const auto& entry) { return now - entry.second.heldUntil > kForgetAfter; });
    // Many sources failing at once (names made up by the thousand): those no longer held back go too.
    if (sources_.size() >= kManySources) {
        std::erase_if(sources_, [now](const auto& entry) { return now >= entry.second.heldUntil; });
    }
}

}  // namespace localcloud
