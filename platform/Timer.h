#pragma once
// Run-loop timers (NSTimer): fire on the main run loop, one-shot or repeating, with user info.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

namespace platform {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(const std::shared_ptr<Timer>&)>;

    // Schedules a timer on the main run loop; the run loop keeps it alive until it is invalidated
    // (a one-shot timer invalidates itself after firing).
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                            nlohmann::json userInfo = nullptr);

    void invalidate();
    bool isValid() const;
    // Fires now, out of schedule; a one-shot timer is then invalidated.
    void fire();

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const nlohmann::json& userInfo() const { return userInfo_; }

    Timer(double interval, bool repeats, Callback callback, nlohmann::json userInfo);
    ~Timer();

private:
    void arm(double due);
    void onDue(unsigned long generation);

    double interval_;
    bool repeats_;
    Callback callback_;
    nlohmann::json userInfo_;
    bool valid_ = true;
    double due_ = 0;
    unsigned long generation_ = 0;
    std::shared_ptr<Timer> selfWhileScheduled_;
};

}  // namespace platform
