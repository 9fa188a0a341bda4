/*
 * Drives one binding run with two repeating timers kept in fields the owning screen lends by
 * reference. startClock fills the clock field with tick, startBinding fills the bind field with
 * bind, and end clears both. Every timer callback goes through whileOwned, which checks the weak
 * delegate before using the raw `this`, because the delegate owns the run. bind's reply handlers
 * make the same check, and `finished_` makes later calls inert.
 */
#include "app/Classes/DeviceList/config/LHBindingRun.h"

#include "sdk/API/VLAPI.h"
#include "sdk/Model/VLResultCode.h"

namespace {

// Invalidated before being released, so the timer cannot fire again while another holder keeps it.
void stop(std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

}  // namespace

LHBindingRun::LHBindingRun(Timing timing, std::shared_ptr<platform::Timer>& bindTimer,
                           std::shared_ptr<platform::Timer>& clockTimer)
    : timing_(timing), bindTimer_(bindTimer), clockTimer_(clockTimer) {}

platform::Timer::Callback LHBindingRun::whileOwned(void (LHBindingRun::*step)()) {
    return [owner = delegate_, run = this, step](const std::shared_ptr<platform::Timer>&) {
        if (auto held = owner.lock()) (run->*step)();
    };
}

void LHBindingRun::startClock() {
    if (finished_ || clockTimer_) return;
    clockTimer_ = platform::Timer::scheduled(timing_.tickInterval, true, whileOwned(&LHBindingRun::tick));
}

void LHBindingRun::startBinding() {
    if (finished_) return;
    stop(bindTimer_);
    bindTimer_ = platform::Timer::scheduled(timing_.bindInterval, true, whileOwned(&LHBindingRun::bind));
}

void LHBindingRun::tick() {
    if (finished_) return;
    // The check comes before the increment: with 1-second ticks and a 120-second limit, tick 120
    // reports 120 and tick 121 ends the run.
    if (elapsed_ >= timing_.timeLimit) {
        end(Ending::TimedOut);
        return;
    }
    elapsed_ += timing_.tickInterval;
    if (auto delegate = delegate_.lock()) delegate->bindingRunTicked(elapsed_);
}

void LHBindingRun::bind() {
    auto delegate = delegate_.lock();
    if (finished_ || !delegate) return;
    auto device = delegate->bindingRunDevice();
    std::weak_ptr<LHBindingRunDelegate> owner = delegate_;
    VLAPI::deviceAddWithDeviceID(
        device.deviceID, std::nullopt, device.type, std::nullopt, std::nullopt, std::nullopt,
        [owner, run = this] {
            if (auto held = owner.lock()) run->end(Ending::Added);
        },
        [owner, run = this](const platform::Error& error) {
            auto held = owner.lock();
            if (!held || run->finished_) return;
            if (error.code == VLResultCode::DeviceExists) {
                run->end(Ending::AlreadyBound);
            } else {
                run->lastRefusal_ = error;
            }
        });
}

bool LHBindingRun::end(Ending ending) {
    if (finished_) return false;
    finished_ = true;
    stop(bindTimer_);
    stop(clockTimer_);
    if (auto delegate = delegate_.lock()) delegate->bindingRunEnded(ending);
    return true;
}
