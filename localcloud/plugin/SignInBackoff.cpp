#include "localcloud/plugin/SignInBackoff.h"

#include <algorithm>

#include "localcloud/common/Hashing.h"

namespace localcloud {

namespace {
// A source that has not failed for this long starts again from the first wait.
constexpr auto kForgetAfter = std::chrono::seconds(60);
}  // namespace

SignInBackoff::SignInBackoff() : digestKey_(randomHex(32)) {}

std::string SignInBackoff::keyOf(const std::string& address, const std::string& username) {
    // A user name cannot hold a NUL byte: the pair cannot be confused with another.
    return address + '\0' + username;
}

std::string SignInBackoff::digestOf(const SignInAttempt& attempt) const {
    // The credential's fingerprint holds no NUL byte; the secret, last, may hold anything.
    return hmacSha256(digestKey_, attempt.username + '\0' + attempt.credential + '\0' + attempt.secret);
}

bool SignInBackoff::mayCheck(const std::string& address, const std::string& username, Clock::time_point now) const {
    auto found = sources_.find(keyOf(address, username));
    return found == sources_.end() || now >= found->second.heldUntil;
}

SignInBackoff::Verdict SignInBackoff::judge(const SignInAttempt& attempt, Clock::time_point now) {
    auto found = sources_.find(keyOf(attempt.address, attempt.username));
    if (found == sources_.end() || now >= found->second.heldUntil) return Verdict::Check;
    Source& source = found->second;
    const std::string digest = digestOf(attempt);
    auto passed = passed_.find(attempt.username);
    if (!attempt.credential.empty() && passed != passed_.end() && constantTimeEquals(passed->second.digest, digest)) {
        return Verdict::Admit;
    }
    auto& failed = source.failedDigests;
    if (std::find(failed.begin(), failed.end(), digest) != failed.end()) {
        source.repeated = true;
        return Verdict::Refuse;
    }
    if (source.repeated && source.newSecretChecks < kNewSecretChecks) {
        ++source.newSecretChecks;
        return Verdict::Check;
    }
    return Verdict::Refuse;
}

std::chrono::milliseconds SignInBackoff::failed(const SignInAttempt& attempt, Clock::time_point now) {
    if (sources_.size() >= kManySources) forgetOld(now);
    Source& source = sources_[keyOf(attempt.address, attempt.username)];
    if (source.failures > 0 && now - source.heldUntil > kForgetAfter) source = Source{};
    source.failures = std::min(source.failures + 1, 16);
    auto wait = std::min<std::chrono::milliseconds>(kFirstWait * (1 << (source.failures - 1)), kLongestWait);
    // A new secret checked during the hold does not shorten it.
    source.heldUntil = std::max(source.heldUntil, now + wait);
    std::string digest = digestOf(attempt);
    auto& failed = source.failedDigests;
    if (std::find(failed.begin(), failed.end(), digest) == failed.end()) {
        if (failed.size() >= kRememberedFailures) failed.erase(failed.begin());
        failed.push_back(std::move(digest));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(source.heldUntil - now);
}

void SignInBackoff::succeeded(const SignInAttempt& attempt, Clock::time_point now) {
    sources_.erase(keyOf(attempt.address, attempt.username));
    if (attempt.credential.empty()) return;
    if (passed_.size() >= kManySources && passed_.find(attempt.username) == passed_.end()) {
        // The one that passed longest ago makes room (tokens of phones long gone, mostly).
        auto oldest = std::min_element(passed_.begin(), passed_.end(),
                                       [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
        passed_.erase(oldest);
    }
    passed_[attempt.username] = Passed{digestOf(attempt), now};
}

void SignInBackoff::forgetOld(Clock::time_point now) {
    std::erase_if(sources_, [now](const auto& entry) { return now - entry.second.heldUntil > kForgetAfter; });
    // Many sources failing at once (names made up by the thousand): those no longer held back go too.
    if (sources_.size() >= kManySources) {
        std::erase_if(sources_, [now](const auto& entry) { return now >= entry.second.heldUntil; });
    }
}

}  // namespace localcloud
