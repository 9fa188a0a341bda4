#pragma once
// Repeated failed sign-ins from one source (an address and the user name it names) are answered
// without the slow password check for a short while, doubling with each failure up to a ceiling:
// a flood of CONNECTs naming a known device then costs the broker's one thread a check now and
// then instead of one each. A success forgets the source's failures.
//
// A source is not one party: behind a home router's shared address a stranger failing with the
// device's id is the same source as the device. The hold is there to slow the one who fails, not
// to keep out the right key, so while a source is held back:
// - the secret that last passed the slow check for the user name is let in unchecked, as long as
//   the stored credential is still the one it passed against (a re-keyed device, a revoked token
//   and a new service password void it). Only an HMAC of it is kept, under a key made afresh by
//   each process, never the secret itself;
// - a secret that already failed for the source is refused unchecked;
// - any other secret is refused unchecked too, except that once the source has come back with a
//   secret that already failed (a stranger repeating itself), a few new ones are checked: that
//   is how the device's first sign-in of a broker run, before there is a secret to remember, gets
//   in past a stranger repeating a wrong key.
//
// What a flood from one source costs, whatever the secrets: a check when each hold ends (100 ms
// doubling to 2 s) and at most kNewSecretChecks more in a series of failures, which ends with a
// success or a minute without failures. A stranger rotating secrets costs no more than one
// repeating a secret. The price is the one case left to the hold: before the device's first
// sign-in of a broker run, a stranger at its address who never repeats a secret (or who has used
// up the new-secret checks) can keep its key out as before, as only the first attempt after a
// hold ends is checked; once the device has signed in, nothing a stranger sends holds it back.
// Telling a stranger's new secrets from the device's unremembered one would take the slow check of
// every one of them, which is the cost the hold exists to bound.
// Memory: at most kManySources sources (each with kRememberedFailures digests) and as many
// remembered secrets.
// Used from mosquitto's one thread only.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace localcloud {

struct SignInAttempt {
    std::string address;
    std::string username;
    std::string secret;
    // The stored credential the secret would be checked against, as it stands now (its
    // fingerprint); empty when there is none.
    std::string credential;
};

class SignInBackoff {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstWait{100};
    static constexpr std::chrono::milliseconds kLongestWait{2000};
    static constexpr int kNewSecretChecks = 3;
    static constexpr std::size_t kRememberedFailures = 8;
    static constexpr std::size_t kManySources = 4096;

    enum class Verdict { Check, Admit, Refuse };

    SignInBackoff();

    // Whether this source is not held back at `now`.
    bool mayCheck(const std::string& address, const std::string& username, Clock::time_point now) const;
    // What to do with an attempt: the slow check, or an answer without it. Check is answered
    // with failed() or succeeded(); Admit with succeeded().
    Verdict judge(const SignInAttempt& attempt, Clock::time_point now);
    // The check failed: returns how long the source is now held back.
    std::chrono::milliseconds failed(const SignInAttempt& attempt, Clock::time_point now);
    void succeeded(const SignInAttempt& attempt, Clock::time_point now);

    std::size_t sources() const { return sources_.size(); }
    std::size_t remembered() const { return passed_.size(); }

private:
    struct Source {
        int failures = 0;
        Clock::time_point heldUntil;
        std::vector<std::string> failedDigests;  // newest last
        bool repeated = false;                   // a failed secret came back while held
        int newSecretChecks = 0;
    };
    struct Passed {
        std::string digest;
        Clock::time_point at;
    };
    static std::string keyOf(const std::string& address, const std::string& username);
    std::string digestOf(const SignInAttempt& attempt) const;
    // Sources not held back for a while are forgotten once there are many.
    void forgetOld(Clock::time_point now);

    const std::string digestKey_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, Passed> passed_;  // by user name
};

}  // namespace localcloud
