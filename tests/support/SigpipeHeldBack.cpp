/*
 * Blocks SIGPIPE for the thread, and on destruction drains only what arrived meanwhile (unless one
 * was already pending), then restores the previous mask.
 */
#include "tests/support/SigpipeHeldBack.h"

#include <pthread.h>

#include <ctime>

namespace testsupport {

SigpipeHeldBack::SigpipeHeldBack() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
}

SigpipeHeldBack::~SigpipeHeldBack() {
    if (!pendingBefore_) {
        timespec none{};
        // A zeroed timeout makes each call take one pending SIGPIPE, or fail at once when none is
        // left.
        while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace testsupport
