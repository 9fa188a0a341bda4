#pragma once
// One run of binding a newly set-up device to the signed-in account, as both provisioning screens
// hold it: the cloud is asked every `bindInterval` seconds to bind the device until it accepts it
// or says it is bound already (20002); any other refusal is asked again, and the last one is kept
// to tell why if time runs out. Calls are not serialised: one goes out each interval whether or not
// the last one has answered. A clock ticks every `tickInterval` seconds for the screen's progress
// ring; the first tick after `timeLimit` seconds ends the run as timed out (a screen may end it so
// sooner, when its ring says the time is up).
//
// A run ends once and only once, whichever comes first: the device added, already bound, the time
// out, or the screen left. Ending stops the run's timers, then tells the delegate that one ending;
// later replies, ticks and endings change nothing.
//
// The run is part of its screen: the timers live in the screen's own fields, which the run fills and
// clears, and the screen is the delegate whose lifetime holds the run (timers and replies hold it
// weakly, and do nothing once it is gone). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/Timer.h"

class LHBindingRunDelegate;

class LHBindingRun {
public:
    enum class Ending { Added, AlreadyBound, TimedOut, Left };
    struct Timing {
        double bindInterval;
        double tickInterval;
        double timeLimit;
    };
    // What is bound: asked of the delegate before each call, so that it is what the screen holds then.
    struct Device {
        std::optional<std::string> deviceID, type;
    };

    // `bindTimer` and `clockTimer` are fields of the screen that owns the run, declared before it.
    LHBindingRun(Timing timing, std::shared_ptr<platform::Timer>& bindTimer,
                 std::shared_ptr<platform::Timer>& clockTimer);
    LHBindingRun(const LHBindingRun&) = delete;
    LHBindingRun& operator=(const LHBindingRun&) = delete;

    void setDelegate(const std::shared_ptr<LHBindingRunDelegate>& delegate) { delegate_ = delegate; }

    // Starts the clock, unless it runs already or the run has ended.
    void startClock();
    // Starts asking, the first call one interval from now; whatever timer the bind field held is
    // stopped first. Nothing once the run has ended.
    void startBinding();
    // One tick of the clock, and one bind call.
    void tick();
    void bind();
    // Ends the run with `ending`; true when this call ended it, false when it had ended already.
    bool end(Ending ending);

    bool isFinished() const { return finished_; }
    // Seconds counted by the clock so far.
    double elapsed() const { return elapsed_; }
    // The last refusal other than "already bound", when there was one.
    const std::optional<platform::Error>& lastRefusal() const { return lastRefusal_; }

private:
    // A timer's callback that runs `step` while the delegate, which owns the run, lives.
    platform::Timer::Callback whileOwned(void (LHBindingRun::*step)());

    Timing timing_;
    std::shared_ptr<platform::Timer>& bindTimer_;
    std::shared_ptr<platform::Timer>& clockTimer_;
    std::weak_ptr<LHBindingRunDelegate> delegate_;
    double elapsed_ = 0;
    bool finished_ = false;
    std::optional<platform::Error> lastRefusal_;
};

// What differs between the screens: the device they bind, how the ring shows the time, and what
// each ending shows.
class LHBindingRunDelegate {
public:
    virtual ~LHBindingRunDelegate() = default;
    virtual LHBindingRun::Device bindingRunDevice() = 0;
    // After each tick that did not end the run; `elapsed` counts this tick.
    virtual void bindingRunTicked(double elapsed) = 0;
    // Once per run, its timers stopped already.
    virtual void bindingRunEnded(LHBindingRun::Ending ending) = 0;
};
