#pragma once
// Looks at the sockets of a server or client that runs in the test's own process: the options of the
// connection a server accepted from a given client, the state of a connection, and the backlog of a
// listener.
#include <optional>

namespace testsupport {

// A TCP connection to 127.0.0.1:port (-1 when refused).
int connectToLoopback(int port);

// Whether Nagle's rule is off on the server's end of `clientFd`, a connection to 127.0.0.1:serverPort
// accepted by this process; waits up to `seconds` for that end to exist and have the option set.
// None when no such socket was found.
std::optional<bool> acceptedNoDelay(int serverPort, int clientFd, double seconds = 5.0);

// The state (TCP_ESTABLISHED, TCP_CLOSE_WAIT, ... as <netinet/tcp.h> numbers them) of this process's
// TCP socket bound to localPort and connected to peerPort; none when there is no such socket.
std::optional<int> connectionState(int localPort, int peerPort);

// The backlog of the TCP listener on 127.0.0.1:port, as the kernel reports it; none when nothing listens.
std::optional<int> listenBacklog(int port);

}  // namespace testsupport
