// The TCP client socket: its events on the delegate queue, in order, and none of a connection the
// program has replaced.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "sdk/Tool/VLAsyncSocket.h"
#include "tests/support/Bytes.h"
#include "tests/support/ScriptedTCPPeer.h"
#include "tests/support/TestSupport.h"

namespace {

using FakeAccessPoint = testsupport::ScriptedTCPPeer;

// Records every delegate callback as one line of text, in arrival order, so a test can compare a
// whole sequence at once; the socket argument of each callback is ignored.
class Events : public VLAsyncSocketDelegate {
public:
    void socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string& host, uint16_t) override {
        add("connected " + host);
    }
    void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long tag) override {
        add("read " + std::to_string(tag) + " " + std::string(data.begin(), data.end()));
    }
    void socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>&, long tag) override {
        add("wrote " + std::to_string(tag));
    }
    void socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&, const std::optional<platform::Error>& e) override {
        // A disconnect that carries an error becomes "lost <domain> <code>", and one without an
        // error becomes "disconnected", so a requested close and a failure read differently.
        add(e ? "lost " + e->domain + " " + std::to_string(e->code) : std::string("disconnected"));
    }
    void add(const std::string& event) {
        // The |= makes the flag sticky: a single callback off the main thread leaves it true for
        // the rest of the test.
        offMain |= !platform::isMainThread();
        list.push_back(event);
    }
    std::vector<std::string> list;
    bool offMain = false;
};

class VLAsyncSocketTest : public testsupport::PlatformTest {
protected:
    bool waitFor(size_t count) {
        // Pumps the run loop until at least count events have arrived, or fails after 5 seconds so
        // that ASSERT_TRUE ends the test instead of it hanging; extra events do not fail the wait,
        // so exact sizes are checked separately.
        return testsupport::pumpUntil([&] { return events->list.size() >= count; }, 5.0);
    }
    // Gives any unwanted late callback 0.15 s to arrive before a size check.
    void quietMoment() { platform::RunLoop::runFor(0.15); }
    std::shared_ptr<Events> events = std::make_shared<Events>();
    // Members are initialised in declaration order, so events already exists when the socket is
    // made with it.
    std::shared_ptr<VLAsyncSocket> socket = VLAsyncSocket::make(events);
    FakeAccessPoint ap;
};

using testsupport::bytes;

TEST_F(VLAsyncSocketTest, AnExchangeInOrderOnTheDelegateQueue) {
    ap.setIdentity(std::string("hello"));
    ap.setReply(std::string("OK"));
    // True only means the attempt started; the connected event arrives later on the run loop.
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", uint16_t(ap.port())));
    // Queued while the connection opens.
    socket->readDataWithTimeout(-1, 1);
    EXPECT_FALSE(socket->isDisconnected());
    platform::Error error;
    // A second connect while the first is still open fails at once, with BadParam in the
    // out-parameter and no event added.
    EXPECT_FALSE(socket->connectToHost("127.0.0.1", uint16_t(ap.port()), -1, &error));
    EXPECT_EQ(error.code, VLAsyncSocketError::BadParam);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(events->list, (std::vector<std::string>{"connected 127.0.0.1", "read 1 hello"}));
    EXPECT_TRUE(socket->isConnected());
    // The tags 0 and 2 come back in the write and read events, which is how the checks below pair
    // each event with its call.
    socket->writeData(bytes("/x/S99/1/a,b!"), -1, 0);
    socket->readDataWithTimeout(-1, 2);
    // On failure, prints both sides so that a lost write can be told apart from a lost reply.
    ASSERT_TRUE(waitFor(4)) << testing::PrintToString(events->list) << " received: " << ap.received();
    EXPECT_EQ(events->list[2], "wrote 0");
    EXPECT_EQ(events->list[3], "read 2 OK");
    socket->disconnect();
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(events->list[4], "disconnected");
    EXPECT_TRUE(socket->isDisconnected());
    EXPECT_FALSE(events->offMain);
    // Nothing is queued on a closed socket.
    socket->readDataWithTimeout(-1, 3);
    socket->writeData(bytes("x"), -1, 3);
    quietMoment();
    EXPECT_EQ(events->list.size(), 5u);
}

TEST_F(VLAsyncSocketTest, ARefusedConnectionAndAPeerThatClosesAreReported) {
    testsupport::ClosedPort closedPort;
    int closed = closedPort.port();
    // Even a refused connect returns true; the refusal arrives later as a lost event.
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", uint16_t(closed)));
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(events->list[0], "lost NSPOSIXErrorDomain 111");
    EXPECT_TRUE(socket->isDisconnected());

    // The same socket connects again after the failure; a .invalid name never resolves, so the
    // error comes from the socket's own domain.
    ASSERT_TRUE(socket->connectToHost("no-such-host.invalid", 2000));
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(events->list[1], "lost VLAsyncSocketErrorDomain 8");
}

TEST_F(VLAsyncSocketTest, AReplacedConnectionSaysNothingMore) {
    ap.setIdentity(std::string("first"));
    socket->connectToHost("127.0.0.1", uint16_t(ap.port()));
    socket->readDataWithTimeout(-1, 1);
    // Replaced at once: neither the first connection's events nor its read arrive.
    socket->disconnect();
    // Only this second connection may report anything: the read with tag 1, queued on the first,
    // must never be delivered.
    socket->connectToHost("127.0.0.1", uint16_t(ap.port()));
    // Waits on the peer side first, so the event check below is not just early.
    ASSERT_TRUE(ap.waitFor([&] { return ap.connections() >= 1; }));
    ASSERT_TRUE(waitFor(1));
    quietMoment();
    EXPECT_EQ(events->list, (std::vector<std::string>{"connected 127.0.0.1"}));

    // A destroyed socket tells nobody anything.
    socket->readDataWithTimeout(-1, 5);
    // Drops the socket while a read is pending; no callback may follow.
    socket.reset();
    quietMoment();
    EXPECT_EQ(events->list.size(), 1u);
}

TEST_F(VLAsyncSocketTest, AReadThatTimesOutEndsTheConnectionOnTheProcessClock) {
    platform::Clock::useVirtual();
    // Without an identity the peer stays silent, so the read with tag 7 can only end by timing
    // out.
    ap.setIdentity(std::nullopt);
    socket->connectToHost("127.0.0.1", uint16_t(ap.port()), 3.0);
    ASSERT_TRUE(waitFor(1));
    socket->readDataWithTimeout(2.0, 7);
    // 1.9 s is still short of the 2.0 s read timeout, so nothing may happen yet.
    platform::Clock::advance(1.9);
    quietMoment();
    EXPECT_EQ(events->list.size(), 1u);
    // The total is now 2.1 s, past the read timeout.
    platform::Clock::advance(0.2);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(events->list[1], "lost VLAsyncSocketErrorDomain 4");
    // The connect time-out of that connection no longer applies.
    platform::Clock::advance(5);
    quietMoment();
    EXPECT_EQ(events->list.size(), 2u);
}

}  // namespace
