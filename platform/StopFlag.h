#pragma once
// A flag that ends a loop on another thread, and the pauses of such a loop (a sender that waits
// between datagrams). A pause lasts its time on the process clock or ends early when the flag is
// raised. Under the virtual clock a pause waits until a test has moved time past its end: it
// never moves the clock itself (Clock::sleepFor does), so a test decides how far a loop gets; the
// advance that ends a pause waits (on the main thread) until the loop has paused again or its
// thread has ended, so that what a loop does between two pauses happens at one moment of virtual
// time.
//
// Threads: raise() and the reads from any thread; any number of threads may pause on one flag.
// Under the virtual clock never pause on the main thread (nothing could advance the clock).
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

    // How many threads wait in a pause under the virtual clock now: a test that started a loop
    // waits for it to reach its pause before it moves time.
    static int virtualPauses();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
