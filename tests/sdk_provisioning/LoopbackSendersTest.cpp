// Two provisioning senders on the system's own sockets, their datagrams counted on loopback: SMNT
// discovery started again sends and hears replies, and SmartLink 600 run on its own gets its whole
// test burst out, although each datagram's socket is closed straight after its send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/CaptiveNetwork.h"
#include "platform/RunLoop.h"
#include "sdk/Config/VLSendSMNT.h"
#include "sdk/Config/VLSmartLink600.h"
#include "tests/support/TestSupport.h"

namespace {

// One datagram as read, with the sender's source port, which `answer` needs to reply to the socket
// that sent it.
struct Datagram {
    std::string data;
    uint16_t fromPort;
};

// A UDP socket on 127.0.0.1 that reads whatever arrives on a thread of its own, so that a burst is
// not lost to a full receive buffer, and can answer a sender as a device would.
class LoopbackCounter {
public:
    // Binds a free loopback port, raises the receive buffer to 4 << 20 = 4,194,304 bytes and sets
    // a 50 ms receive timeout before the reader starts. The timeout is what lets the reader notice
    // `done_`.
    LoopbackCounter() {
        int port = 0;
        fd_ = testsupport::bindUdpOnLoopback(port);
        port_ = static_cast<uint16_t>(port);
        int buffer = 4 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        timeval wait{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        reader_ = std::thread([this] { read(); });
    }
    // The reader sees `done_` within one 50 ms timeout. The socket is closed only after the join,
    // so `recvfrom` never runs on a closed descriptor.
    ~LoopbackCounter() {
        done_ = true;
        reader_.join();
        ::close(fd_);
    }
    LoopbackCounter(const LoopbackCounter&) = delete;
    LoopbackCounter& operator=(const LoopbackCounter&) = delete;

    uint16_t port() const { return port_; }
    // Returns a copy taken under the lock, so callers can inspect it while the reader keeps
    // appending.
    std::vector<Datagram> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    // Waits (real time), pumping the main queue.
    bool waitFor(const std::function<bool(const std::vector<Datagram>&)>& condition, double seconds) const {
        return testsupport::pumpUntil([&] { return condition(received()); }, seconds);
    }
    // Replies from the counter's own socket, so the answer appears to come from the port the
    // sender broadcast to.
    void answer(uint16_t port, const std::string& text) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    // A timeout or error gives a negative size and loops back to check `done_`. Each datagram fits
    // 2048 bytes; UDP drops any excess.
    void read() {
        char buffer[2048];
        while (!done_) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            auto size = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0) continue;
            std::lock_guard lock(mutex_);
            received_.push_back({std::string(buffer, static_cast<size_t>(size)), ntohs(from.sin_port)});
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    // Atomic because the test thread writes it and the reader thread reads it.
    std::atomic<bool> done_{false};
    // Mutable so the const accessors can lock it.
    mutable std::mutex mutex_;
    std::vector<Datagram> received_;
    std::thread reader_;
};

class LoopbackSendersTest : public testsupport::PlatformTest {
protected:
    // Points the SDK's broadcasts at loopback and at the two counters' ports, and reports a Wi-Fi
    // named "HomeNet".
    void SetUp() override {
        PlatformTest::SetUp();
        ::setenv("VELMORA_BROADCAST_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SMNT_PORT", std::to_string(smnt.port()).c_str(), 1);
        ::setenv("VELMORA_LENGTH_PORT", std::to_string(lengthChannel.port()).c_str(), 1);
        // The SMNT parameters are asked for where nothing listens: nothing leaves the machine.
        ::setenv("VELMORA_WEB_HOST_TEST", ("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort())).c_str(), 1);
        platform::CaptiveNetwork::setProvider(std::make_shared<platform::FakeCaptiveNetwork>(std::string("HomeNet")));
    }
    // Undoes each setting, so later tests see neither the fake network nor these variables.
    void TearDown() override {
        platform::CaptiveNetwork::setProvider(nullptr);
        for (const char* name :
             {"VELMORA_BROADCAST_HOST", "VELMORA_SMNT_PORT", "VELMORA_LENGTH_PORT", "VELMORA_WEB_HOST_TEST"}) {
            ::unsetenv(name);
        }
        PlatformTest::TearDown();
    }

    LoopbackCounter smnt, lengthChannel;
};

// Each case starts a discovery with no reply block and waits for its first datagram. It then
// restarts in its own way with a block that records replies, and checks the restarted sender both
// still sends and still hears.
TEST_F(LoopbackSendersTest, SMNTDiscoveryStartedAgainSendsAndHearsReplies) {
    using Discovery = std::shared_ptr<VLSendSMNT>;
    struct Case {
        const char* restart;
        std::function<Discovery(const Discovery& first, VLSMNTMessageBlock block)> again;
    };
    const std::vector<Case> cases = {
        {"started again while it runs",
         [](const Discovery& first, VLSMNTMessageBlock block) {
             first->sendSMNTReceiveDeviceMessage(std::move(block));
             return first;
         }},
        {"stopped and started again",
         [](const Discovery& first, VLSMNTMessageBlock block) {
             first->stop();
             first->sendSMNTReceiveDeviceMessage(std::move(block));
             return first;
         }},
        {"stopped, and another started at once",
         [](const Discovery& first, VLSMNTMessageBlock block) {
             first->stop();
             auto fresh = VLSendSMNT::make();
             fresh->sendSMNTReceiveDeviceMessage(std::move(block));
             return fresh;
         }},
    };
    for (const auto& c : cases) {
        auto first = VLSendSMNT::make();
        first->sendSMNTReceiveDeviceMessage(nullptr);
        ASSERT_TRUE(smnt.waitFor([](const auto& sent) { return !sent.empty(); }, 5.0)) << c.restart;

        std::vector<std::string> heard;
        auto running =
            c.again(first, [&heard](const std::optional<std::string>& deviceID, const std::optional<std::string>&,
                                    const std::string& type, const std::vector<uint8_t>&) {
                heard.push_back(deviceID.value_or("(nil)") + " " + type);
            });
        // Counted after the restart, so three further datagrams prove the restarted discovery
        // itself keeps sending.
        size_t before = smnt.count();
        EXPECT_TRUE(smnt.waitFor([&](const auto& sent) { return sent.size() >= before + 3; }, 10.0)) << c.restart;
        auto latest = smnt.received().back();
        // Nothing answers at the parameters' host, so the payload is expected to stay "SMNT_0".
        EXPECT_EQ(latest.data, "SMNT_0") << c.restart;
        // A device answers the latest broadcast's sender.
        smnt.answer(latest.fromPort, "/105B0000000000D4/SMNT/1/1\n");
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !heard.empty(); }, 5.0)) << c.restart;
        // The reply's device ID and type, joined by a space, must arrive exactly once.
        EXPECT_EQ(heard, std::vector<std::string>{"105B0000000000D4 1"}) << c.restart;
        // In the first two cases `running` is `first`, so `stop` is called twice on one object.
        // The pause lets the stopped loops wind down before the next case counts again.
        running->stop();
        first->stop();
        platform::RunLoop::runFor(0.4);
    }
}

TEST_F(LoopbackSendersTest, SmartLink600OnItsOwnGetsItsWholeTestBurstOut) {
    auto link = VLSmartLink600::make();
    link->setPassword(std::string("secret12"));
    link->start();
    // The burst ends where the first cycle begins, with a datagram of 257 characters or more.
    auto cycleBegun = [](const std::vector<Datagram>& sent) {
        for (const auto& d : sent) {
            if (d.data.size() >= VLSmartLink600::kSequenceOffset) return true;
        }
        return false;
    };
    // Real time; the burst is paced by the sender itself.
    EXPECT_TRUE(lengthChannel.waitFor(cycleBegun, 90.0));
    link->stop();
    std::vector<size_t> burst, expected;
    // Keeps only the lengths sent before the first cycle datagram, in arrival order.
    for (const auto& d : lengthChannel.received()) {
        if (d.data.size() >= VLSmartLink600::kSequenceOffset) break;
        burst.push_back(d.data.size());
    }
    // Expected lengths are 1, 2, 3, 4 repeated `kTestBurstRepeats` times. The separate check for
    // 600 pins the total regardless of that constant.
    for (int round = 0; round < VLSmartLink600::kTestBurstRepeats; ++round) {
        for (size_t length = 1; length <= 4; ++length) expected.push_back(length);
    }
    EXPECT_EQ(burst.size(), 600u);
    EXPECT_EQ(burst, expected);
}

}  // namespace
