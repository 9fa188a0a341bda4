// The UDP socket on loopback: bind, receive on the delegate queue with the sender's address, send
// with a tag in order, broadcast permission, and nothing after close.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/RunLoop.h"
#include "sdk/Tool/VLAsyncUdpSocket.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestSupport.h"

namespace {

// Records each callback as a line of text; a received datagram is shown as host:port, decoded from
// the raw address bytes by the socket's static helpers.
class Events : public VLAsyncUdpSocketDelegate {
public:
    void udpSocketDidSendDataWithTag(const std::shared_ptr<VLAsyncUdpSocket>&, long tag) override {
        add("sent " + std::to_string(tag));
    }
    void udpSocketDidNotSendDataWithTag(const std::shared_ptr<VLAsyncUdpSocket>&, long tag,
                                        const platform::Error& error) override {
        add("not sent " + std::to_string(tag) + " " + error.domain);
    }
    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>&, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override {
        add("received " + std::string(data.begin(), data.end()) + " from " +
            VLAsyncUdpSocket::hostFromAddress(address) + ":" +
            std::to_string(VLAsyncUdpSocket::portFromAddress(address)));
    }
    void add(const std::string& event) {
        offMain |= !platform::isMainThread();
        list.push_back(event);
    }
    std::vector<std::string> list;
    bool offMain = false;
};

// A plain system socket on loopback, the test's own peer.
class Peer {
public:
    // bindUdpOnLoopback writes the chosen port back into port; the 2 s receive timeout makes
    // receive() return nullopt instead of blocking forever.
    Peer() {
        int port = 0;
        fd_ = testsupport::bindUdpOnLoopback(port);
        port_ = static_cast<uint16_t>(port);
        timeval wait{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Peer() { ::close(fd_); }
    uint16_t port() const { return port_; }
    void sendTo(uint16_t port, const std::string& text) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // A datagram longer than 2048 bytes is cut short; a timeout or an error gives nullopt, while
    // an empty datagram gives an empty string.
    std::optional<std::string> receive() {
        char buffer[2048];
        auto size = ::recv(fd_, buffer, sizeof buffer, 0);
        if (size < 0) return std::nullopt;
        return std::string(buffer, static_cast<size_t>(size));
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

using testsupport::bytes;

class VLAsyncUdpSocketTest : public testsupport::PlatformTest {
protected:
    bool waitFor(size_t count) {
        return testsupport::pumpUntil([&] { return events->list.size() >= count; }, 5.0);
    }
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::shared_ptr<VLAsyncUdpSocket> socket = VLAsyncUdpSocket::make(events);
    Peer peer;
};

TEST_F(VLAsyncUdpSocketTest, ReceivesOnTheDelegateQueueWithTheSendersAddress) {
    // Port 0 lets the system choose a free port, which localPort() then reports.
    ASSERT_TRUE(socket->bindToPort(0));
    ASSERT_TRUE(socket->beginReceiving());
    ASSERT_NE(socket->localPort(), 0);
    peer.sendTo(socket->localPort(), "/105B0000000000D4/SMNT/1/1\n");
    ASSERT_TRUE(waitFor(1));
    // The port shown must be the peer's own, proving that the address passed to the delegate is
    // the sender's.
    EXPECT_EQ(events->list[0], "received /105B0000000000D4/SMNT/1/1\n from 127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_FALSE(events->offMain);
}

TEST_F(VLAsyncUdpSocketTest, SendsInOrderWithTags) {
    ASSERT_TRUE(socket->enableBroadcast(true));
    // Tag t sends t+1 bytes, so each length marks its place in the order: tag 0 sends 1 byte and
    // tag 49 sends 50.
    for (long tag = 0; tag < 50; ++tag) {
        socket->sendData(bytes(std::string(static_cast<size_t>(tag) + 1, 'x')), "127.0.0.1", peer.port(), -1, tag);
    }
    // Datagrams must arrive in length order 1 to 50, and each receive waits at most 2 s.
    for (size_t length = 1; length <= 50; ++length) {
        auto datagram = peer.receive();
        ASSERT_TRUE(datagram) << length;
        EXPECT_EQ(datagram->size(), length);
    }
    ASSERT_TRUE(waitFor(50));
    for (long tag = 0; tag < 50; ++tag)
        EXPECT_EQ(events->list[static_cast<size_t>(tag)], "sent " + std::to_string(tag));
    // Sending bound it to a port of its own; a second bind is refused.
    EXPECT_NE(socket->localPort(), 0);
    platform::Error error;
    EXPECT_FALSE(socket->bindToPort(0, &error));
}

TEST_F(VLAsyncUdpSocketTest, ATakenPortIsRefused) {
    ASSERT_TRUE(socket->bindToPort(0));
    auto other = VLAsyncUdpSocket::make(events);
    platform::Error error;
    // A second socket cannot bind the port the first one holds, and the failure is reported in the
    // POSIX domain.
    EXPECT_FALSE(other->bindToPort(socket->localPort(), &error));
    EXPECT_EQ(error.domain, "NSPOSIXErrorDomain");
}

TEST_F(VLAsyncUdpSocketTest, NothingAfterClose) {
    ASSERT_TRUE(socket->bindToPort(0));
    ASSERT_TRUE(socket->beginReceiving());
    uint16_t port = socket->localPort();
    socket->close();
    EXPECT_TRUE(socket->isClosed());
    // Neither an incoming datagram nor a send after close may produce an event within 0.2 s.
    peer.sendTo(port, "late");
    socket->sendData(bytes("after"), "127.0.0.1", peer.port(), -1, 7);
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(events->list.empty());
    EXPECT_FALSE(socket->beginReceiving());
    // The port is free again.
    auto again = VLAsyncUdpSocket::make(events);
    // A fresh socket can bind the old port, so close released it.
    EXPECT_TRUE(again->bindToPort(port));
}

// A close right after the sends lets every datagram handed over before it go, in order; one handed
// over after it goes nowhere.
TEST_F(VLAsyncUdpSocketTest, ACloseSendsWhatWasHandedOverBeforeIt) {
    // All 100 sends use tag 0, and the length of each datagram identifies it.
    for (size_t length = 1; length <= 100; ++length) {
        socket->sendData(bytes(std::string(length, 'x')), "127.0.0.1", peer.port(), -1, 0);
    }
    socket->close();
    socket->sendData(bytes("after"), "127.0.0.1", peer.port(), -1, 0);
    for (size_t length = 1; length <= 100; ++length) {
        auto datagram = peer.receive();
        ASSERT_TRUE(datagram) << length;
        EXPECT_EQ(datagram->size(), length);
    }
    // This waits the full 2 s timeout: the "after" datagram must never go out.
    EXPECT_FALSE(peer.receive()) << "nothing after the close";
    platform::RunLoop::runFor(0.1);
    // Datagrams that did go out still report no sent event once close has been called.
    EXPECT_TRUE(events->list.empty()) << "no event after the close";
}

TEST_F(VLAsyncUdpSocketTest, AnUnknownHostIsReported) {
    // An unresolvable host is reported as not sent, with tag 3 and the socket's own error domain.
    socket->sendData(bytes("x"), "no-such-host.invalid", 4000, -1, 3);
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(events->list[0], std::string("not sent 3 ") + VLAsyncUdpSocketError::Domain);
}

TEST(VLAsyncUdpSocketAddresses, HostAndPortOfASocketAddress) {
    // addressWithHost builds raw address bytes, and the two helpers must read the host and port
    // back unchanged.
    auto v4 = VLAsyncUdpSocket::addressWithHost("192.0.2.7", 4000);
    EXPECT_EQ(VLAsyncUdpSocket::hostFromAddress(v4), "192.0.2.7");
    EXPECT_EQ(VLAsyncUdpSocket::portFromAddress(v4), 4000);
    // An IPv4-mapped IPv6 address keeps its IPv6 text form and is not turned back into dotted
    // IPv4.
    auto mapped = VLAsyncUdpSocket::addressWithHost("::ffff:192.0.2.7", 10000);
    EXPECT_EQ(VLAsyncUdpSocket::hostFromAddress(mapped), "::ffff:192.0.2.7");
    EXPECT_EQ(VLAsyncUdpSocket::portFromAddress(mapped), 10000);
    // Text that is not an address yields no bytes, and bytes that are empty or too short yield an
    // empty host.
    EXPECT_TRUE(VLAsyncUdpSocket::addressWithHost("not an address", 1).empty());
    EXPECT_EQ(VLAsyncUdpSocket::hostFromAddress({}), "");
    EXPECT_EQ(VLAsyncUdpSocket::hostFromAddress({1, 2, 3}), "");
}

}  // namespace
