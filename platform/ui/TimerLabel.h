#pragma once
// A label that counts time (MZTimerLabel): as a stopwatch up from zero, or as a timer down from a
// set time to zero, shown as "HH:mm:ss". It ticks on the main run loop with platform::Timer, waking
// only when the shown second changes, so it follows the process clock (virtual in tests). A timer
// that reaches zero stops, tells its delegate and then runs its end block, both with the time it
// counted down from. Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/Label.h"

namespace platform {

class Timer;
class TimerLabel;

enum class TimerLabelType { Stopwatch = 0, Timer = 1 };

class TimerLabelDelegate {
public:
    virtual ~TimerLabelDelegate() = default;
    virtual void timerLabelFinshedCountDownTimerWithTime(const std::shared_ptr<TimerLabel>&, double /*countTime*/) {}
};

class TimerLabel : public Label {
public:
    using EndedBlock = std::function<void(double countTime)>;

    explicit TimerLabel(const Rect& frame = {}, TimerLabelType type = TimerLabelType::Stopwatch);
    ~TimerLabel() override;

    TimerLabelType timerType() const { return type_; }
    void setTimerType(TimerLabelType type);
    // The time a timer counts down from (below 0 counts as 0); the label shows it until started.
    double countDownTime() const { return countDownTime_; }
    void setCountDownTime(double seconds);
    bool resetTimerAfterFinish() const { return resetAfterFinish_; }
    void setResetTimerAfterFinish(bool r) { resetAfterFinish_ = r; }
    std::shared_ptr<TimerLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TimerLabelDelegate> d) { delegate_ = std::move(d); }
    void setEndedBlock(EndedBlock block) { endedBlock_ = std::move(block); }

    void start();
    // Stops where it is; start goes on from there.
    void pause();
    // Stops and goes back to the beginning (a timer shows its whole time again).
    void reset();
    bool counting() const { return counting_; }
    // Seconds counted so far (a timer: gone from its time).
    double elapsed() const;

private:
    void update();
    void scheduleTick();
    void stopTicking();
    void finish();

    TimerLabelType type_;
    double countDownTime_ = 0;
    bool resetAfterFinish_ = false;
    std::weak_ptr<TimerLabelDelegate> delegate_;
    EndedBlock endedBlock_;
    bool counting_ = false;
    // Seconds counted before the present run, and when the present run began (process clock).
    double elapsedBefore_ = 0;
    double startedAt_ = 0;
    std::shared_ptr<Timer> tick_;
};

}  // namespace platform
