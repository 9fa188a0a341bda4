#pragma once
// What must stop before the process ends. A thread that still runs while the exit handlers tear
// down the libraries it uses (OpenSSL frees its locks there) is a crash waiting for its moment, so
// each owner of such work registers how to stop it, and the queues' own threads stop last.
//
// The steps run once, latest first: when the program's run loop returns (ApplicationMain), or at
// the latest from an exit handler. That handler is registered again with every step, after the
// step's owner has set up its libraries (and with them their exit handlers), so it runs before
// theirs.
#include <functional>

namespace platform::Shutdown {

// `step` runs once at shutdown, on the thread that shuts down; it should end its work and wait for
// it (briefly: shutdown does not wait for ever).
void add(std::function<void()> step);
// Runs every step not yet run, then stops the queues and the delayed-work thread. Later calls and
// later steps find nothing left to stop. Any thread; idempotent.
void run();
bool isShuttingDown();

}  // namespace platform::Shutdown
