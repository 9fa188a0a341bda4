/*
 * Reads IPv4 packets from a nonblocking packet socket bound to one interface. It keeps
 * unfragmented UDP datagrams that this host did not send and that arrive at the chosen port, and
 * passes their destination address and payload length to the frame decoder. The constructor opens
 * the socket and reads the interface's hardware address by ioctl for the decoder. wait() then
 * rearms an asynchronous readiness wait after each drain. Closing the descriptor in the destructor
 * ends that loop, since the pending wait completes with an error.
 */
#include "localcloud/simulator/MulticastSniffer.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace localcloud {

namespace {
constexpr std::uint8_t kUdp = 17;
constexpr int kMostPerWake = 256;

std::system_error systemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Big-endian, as IP and UDP headers store it: bytes 0x01 0xBB give 443.
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::optional<ElianFrameDecoder::HardwareAddress> hardwareAddress(int socket, const std::string& interface) {
    ifreq request{};
    std::strncpy(request.ifr_name, interface.c_str(), IFNAMSIZ - 1);
    // On failure the decoder gets nullopt instead of an address, and the constructor does not
    // throw.
    if (::ioctl(socket, SIOCGIFHWADDR, &request) != 0) return std::nullopt;
    ElianFrameDecoder::HardwareAddress address{};
    std::memcpy(address.data(), request.ifr_hwaddr.sa_data, address.size());
    return address;
}

int openPacketSocket(const std::string& interface) {
    unsigned index = ::if_nametoindex(interface.c_str());
    if (index == 0) throw systemError("no interface " + interface);
    // Cooked packets: the kernel removes the link header, whatever the link is.
    int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (fd < 0) throw systemError("packet socket (needs CAP_NET_RAW)");
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_IP);
    address.sll_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Built before close() so that errno still holds the bind failure.
        auto error = systemError("packet socket on " + interface);
        ::close(fd);
        throw error;
    }
    return fd;
}
}  // namespace

MulticastSniffer::MulticastSniffer(asio::io_context& io, const std::string& interface, int port, std::string_view key,
                                   Decoded decoded)
    : descriptor_(io, openPacketSocket(interface)),
      decoder_(key, hardwareAddress(descriptor_.native_handle(), interface)),
      port_(port),
      decoded_(std::move(decoded)) {
    wait();
}

MulticastSniffer::~MulticastSniffer() {
    std::error_code ignored;
    descriptor_.close(ignored);
}

std::optional<MulticastSniffer::Datagram> MulticastSniffer::readIpv4Udp(std::span<const std::uint8_t> packet) {
    if (packet.size() < 20 || packet[0] >> 4 != 4) return std::nullopt;
    // A first byte of 0x45 means version 4 with a five-word, 20-byte header.
    std::size_t headerLength = std::size_t{packet[0] & 0x0Fu} * 4;
    std::size_t totalLength = read16(packet, 2);
    // 0x3FFF covers the more-fragments flag and the 13-bit offset but not don't-fragment, so a
    // datagram with only don't-fragment set still passes.
    bool fragment = (read16(packet, 6) & 0x3FFF) != 0;  // more fragments, or an offset
    if (headerLength < 20 || totalLength < headerLength + 8 || totalLength > packet.size() || fragment ||
        packet[9] != kUdp) {
        return std::nullopt;
    }
    std::size_t udpLength = read16(packet, headerLength + 4);
    if (udpLength < 8 || headerLength + udpLength > totalLength) return std::nullopt;
    std::uint32_t destination =
        std::uint32_t{packet[16]} << 24 | std::uint32_t{packet[17]} << 16 | std::uint32_t{packet[18]} << 8 | packet[19];
    // The port is the destination port; a UDP length of 30 gives a payload of 22 bytes.
    return Datagram{destination, read16(packet, headerLength + 2), udpLength - 8};
}

void MulticastSniffer::wait() {
    descriptor_.async_wait(asio::posix::descriptor_base::wait_read, [this](std::error_code error) {
        if (error) return;  // closed
        drain();
        wait();
    });
}

void MulticastSniffer::drain() {
    // A busy link must not hold the event loop: the rest waits for the next wake.
    for (int packet = 0; packet < kMostPerWake; ++packet) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        ssize_t size = ::recvfrom(descriptor_.native_handle(), buffer_.data(), buffer_.size(), 0,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Any error ends the round, not only EAGAIN; the next readiness wake tries again.
        if (size < 0) return;  // EAGAIN: read all there was
        if (from.sll_pkttype == PACKET_OUTGOING) continue;
        auto datagram = readIpv4Udp({buffer_.data(), static_cast<std::size_t>(size)});
        // A port_ of 0 takes every port.
        if (!datagram || (port_ != 0 && datagram->port != port_)) continue;
        auto result = decoder_.feed(datagram->destination, datagram->payloadLength);
        if (result && decoded_) {
            decoded_("multicast-v" + std::to_string(result->version), result->ssid, result->password);
        }
    }
}

}  // namespace localcloud
