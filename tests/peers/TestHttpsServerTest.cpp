// The loopback HTTPS server every SDK test talks to: its replies leave at once and connections
// arriving together are queued, so that no test pays a transport stall on each request.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/SocketProbe.h"
#include "tests/support/TestHttpsServer.h"

namespace {

TEST(TestHttpsServer, AcceptedConnectionsSendAtOnceAndTheListenerQueuesBursts) {
    testsupport::TestHttpsServer server;
    int client = testsupport::connectToLoopback(server.port());
    ASSERT_GE(client, 0);
    auto noDelay = testsupport::acceptedNoDelay(server.port(), client);
    ASSERT_TRUE(noDelay.has_value()) << "the accepted connection was not found";
    EXPECT_TRUE(*noDelay);
    EXPECT_GE(testsupport::listenBacklog(server.port()).value_or(0), 128);
    ::close(client);
}

}  // namespace
