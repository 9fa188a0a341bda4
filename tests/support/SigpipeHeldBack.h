#pragma once
// A write to a connection the server has closed raises SIGPIPE, which would end the test: while a
// SigpipeHeldBack lives, SIGPIPE is held back in its thread, and one a write raised meanwhile is
// taken and dropped as it ends (one that was pending before is left pending). TLS writes in the
// handshake and in reads too (its last flight, an alert; a close_notify as a client goes), so every
// TLS call of a test's client is made under one.
#include <signal.h>

namespace testsupport {

class SigpipeHeldBack {
public:
    SigpipeHeldBack();
    ~SigpipeHeldBack();
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t pipe_, previous_;
    bool pendingBefore_ = false;
};

}  // namespace testsupport
