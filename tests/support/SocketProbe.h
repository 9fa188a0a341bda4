#pragma once
// Looks at the sockets of a server that runs in the test's own process: the options of the
// connection it accepted from a given client, and the backlog of its listener.
#include <optional>

namespace testsupport {

// A TCP connection to 127.0.0.1:port (-1 when refused).
int connectToLoopback(int port);

// Whether Nagle's rule is off on the server's end of `clientFd`, a connection to 127.0.0.1:serverPort
// accepted by this process; waits up to `seconds` for that end to exist and have the option set.
// None when no such socket was found.
std::optional<bool> acceptedNoDelay(int serverPort, int clientFd, double seconds = 5.0);

// The backlog of the TCP listener on 127.0.0.1:port, as the kernel reports it; none when nothing listens.
std::optional<int> listenBacklog(int port);

}  // namespace testsupport
