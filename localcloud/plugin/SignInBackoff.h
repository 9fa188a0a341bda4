#pragma once
// Repeated failed sign-ins from one source (an address and the user name it names) are refused
// without the slow password check for a short while, doubling with each failure up to a ceiling:
// a flood of CONNECTs naming a known device then costs the broker's one thread a check now and
// then instead of one each. Another address naming the same device is not held back, so a flood
// cannot lock the real device out; a success forgets the source's failures.
// Used from mosquitto's one thread only.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace localcloud {

class SignInBackoff {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstWait{100};
    static constexpr std::chrono::milliseconds kLongestWait{2000};

    // Whether an attempt from this source may be checked at `now`.
    bool mayCheck(const std::string& address, const std::string& username, Clock::time_point now) const;
    // The check failed: returns how long the source is now held back.
    std::chrono::milliseconds failed(const std::string& address, const std::string& username, Clock::time_point now);
    void succeeded(const std::string& address, const std::string& username);

    std::size_t sources() const { return sources_.size(); }

private:
    struct Source {
        int failures = 0;
        Clock::time_point heldUntil;
    };
    static std::string keyOf(const std::string& address, const std::string& username);
    // Sources not held back for a while are forgotten once there are many.
    void forgetOld(Clock::time_point now);

    std::unordered_map<std::string, Source> sources_;
};

}  // namespace localcloud
