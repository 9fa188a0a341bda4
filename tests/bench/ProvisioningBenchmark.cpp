// The pace of the provisioning senders on the real clock, beside the figures their protocol sets:
// an AirKiss pass for a 6-byte name and an 8-byte password (726 datagrams, 72 pauses of 30 ms:
// 2.16 s), a SmartLink 600 cycle for the same (40 + 70 + 75 datagram pairs, two 10 ms pauses
// each: 3.70 s) and the multicast sender's address rate (one address of each list every 10 ms:
// 100 per second). The datagrams go to a receiver on loopback, which counts them; the multicast
// destinations to a counting sink (234.x must not leave a namespace of the test's own).
//
//   provisioning_benchmark [--runs 5]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CaptiveNetwork.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VLSmartLink600.h"
#include "sdk/elian/elian.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the datagrams reaching a loopback port and keeps the time of the first and the last.
class Receiver {
public:
    Receiver() {
        int port = 0;
        fd_ = testsupport::bindUdpOnLoopback(port);
        port_ = static_cast<uint16_t>(port);
        int buffer = 8 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        timeval wait{0, 200000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        thread_ = std::thread([this] {
            char data[2048];
            while (!stop_) {
                if (::recv(fd_, data, sizeof data, 0) < 0) continue;
                std::lock_guard lock(mutex_);
                auto now = Clock::now();
                if (count_++ == 0) first_ = now;
                last_ = now;
            }
        });
    }
    ~Receiver() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }
    void reset() {
        std::lock_guard lock(mutex_);
        count_ = 0;
    }
    // Datagrams so far and the seconds from the first to the last.
    std::pair<size_t, double> tally() {
        std::lock_guard lock(mutex_);
        return {count_, std::chrono::duration<double>(last_ - first_).count()};
    }
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    size_t count_ = 0;
    Clock::time_point first_, last_;
};

void row(const char* what, double measured, double expected, const char* unit, const std::string& note) {
    std::printf("%-28s %10.3f %s   protocol %8.3f %s   ratio %.3f   %s\n", what, measured, unit, expected, unit,
                measured / expected, note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    Receiver receiver;
    std::string port = std::to_string(receiver.port());
    ::setenv("VELMORA_BROADCAST_HOST", "127.0.0.1", 1);
    ::setenv("VELMORA_LENGTH_PORT", port.c_str(), 1);
    Receiver echo;  // no echo comes; its port keeps the phone's echo socket off any other
    ::setenv("VELMORA_AIRKISS_ECHO_PORT", std::to_string(echo.port() + 1).c_str(), 1);
    // Packet 1 carries an address, as on a phone: loopback's.
    ::setenv("VELMORA_SMARTLINK_INTERFACE", "lo", 1);
    platform::CaptiveNetwork::setProvider(std::make_shared<platform::FakeCaptiveNetwork>(std::string("HomeNt")));

    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        // AirKiss: one pass, the leading part and the codes, as mode 2 sends them.
        receiver.reset();
        auto airKiss = JMAirKissConnection::make();
        auto start = Clock::now();
        airKiss->sendAirKissLeadingPart();
        airKiss->sendMagicCodeWithSSID("HomeNt", "secret12");
        double sending = std::chrono::duration<double>(Clock::now() - start).count();
        // Closing drops what the socket has not sent yet: the last datagrams go out first.
        receiver.settle();
        airKiss->closeConnection();
        auto [kissed, kissSpan] = receiver.tally();
        row("AirKiss pass", sending, 0.03 * 72, "s",
            std::to_string(kissed) + " of 726 datagrams received, first to last " + std::to_string(kissSpan) + " s");

        // SmartLink 600: one cycle.
        receiver.reset();
        auto link = VLSmartLink600::make();
        link->setPassword(std::string("secret12"));
        start = Clock::now();
        link->send601Data();
        sending = std::chrono::duration<double>(Clock::now() - start).count();
        receiver.settle();
        auto [linked, linkSpan] = receiver.tally();
        size_t pairs = 4 * 10 + 7 * 10 + (6 + 8 + 1) * 5;
        row("SmartLink 600 cycle", sending, 0.02 * double(pairs), "s",
            std::to_string(linked) + " of " + std::to_string(2 * pairs) + " datagrams received, first to last " +
                std::to_string(linkSpan) + " s");

        // Multicast: how many addresses each list goes through in 3 s.
        std::mutex mutex;
        std::vector<uint32_t> destinations;
        auto* context = elianNew("BenchmarkKey0123", 16, nullptr, ELIAN_SEND_V1 | ELIAN_SEND_V2);
        elianPut(context, TYPE_ID_SSID, "HomeNt", 6);
        elianPut(context, TYPE_ID_PWD, "secret12", 8);
        elianSetSink(
            context,
            [&](uint32_t destination, uint16_t, const std::vector<uint8_t>&) {
                std::lock_guard lock(mutex);
                destinations.push_back(destination);
            },
            8888);
        start = Clock::now();
        elianStart(context);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        elianStop(context);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        elianDestroy(context);
        // Four lists (V1 and V2, control and data): one address of each per cycle.
        row("multicast addresses per list", double(destinations.size()) / 4 / seconds, 100, "/s",
            std::to_string(destinations.size()) + " datagrams in " + std::to_string(seconds) + " s");
    }
    return 0;
}
