#pragma once
// The multicast receiver of the simulated air cleaner. A device not yet on any network cannot
// join a group: it sees frames go by. So does this receiver: a packet socket (AF_PACKET) on one
// interface reads every IPv4 datagram arriving there, and those to 234.0.0.0/8 at the UDP port
// (8888 on a device) feed the frame decoder with their destination and payload length. Needs
// CAP_NET_RAW; meant for a network namespace of its own. Runs on the event loop given.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <asio.hpp>

#include "localcloud/simulator/Decoded.h"
#include "localcloud/simulator/provisioning/ElianFrameDecoder.h"

namespace localcloud {

class MulticastSniffer {
public:
    struct Datagram {
        std::uint32_t destination;  // host order
        std::uint16_t port;
        std::size_t payloadLength;
    };

    // Throws std::system_error when the interface or the packet socket cannot be had.
    MulticastSniffer(asio::io_context& io, const std::string& interface, int port, std::string_view key,
                     Decoded decoded);
    ~MulticastSniffer();
    MulticastSniffer(const MulticastSniffer&) = delete;
    MulticastSniffer& operator=(const MulticastSniffer&) = delete;

    // The UDP datagram in an IPv4 packet as the packet socket hands it (no link header); nullopt
    // for anything else, for fragments and for truncated packets.
    static std::optional<Datagram> readIpv4Udp(std::span<const std::uint8_t> packet);

private:
    void wait();
    void drain();

    asio::posix::stream_descriptor descriptor_;
    ElianFrameDecoder decoder_;
    int port_;
    Decoded decoded_;
    std::array<std::uint8_t, 2048> buffer_{};
};

}  // namespace localcloud
