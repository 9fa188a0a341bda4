#pragma once
// A flag that ends a loop on another thread, and the pauses of such a loop (a sender that waits
// between datagrams). A pause lasts its time on the process clock or ends early when the flag is
// raised. Under the virtual clock a pause waits until a test has moved time past its end: it
// never moves the clock itself (Clock::sleepFor does), so a test decides how far a loop gets.
//
// Threads: raise() and the reads from any thread; any number of threads may pause on one flag.
#include <memory>

namespace platform {

class StopFlag {
public:
    StopFlag();
    ~StopFlag();
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    // Raised for good: every pause ends now, later ones at once.
    void raise();
    bool isRaised() const;
    // Pauses `seconds` (none for 0 or less). True when the time passed, false when the flag was
    // raised before or during the pause.
    bool pause(double seconds);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
