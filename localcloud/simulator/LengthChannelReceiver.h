#pragma once
// The length channel of the simulated air cleaner: a UDP socket (port 8300 on a device) whose
// datagrams count only by their length, fed to the AirKiss and the SmartLink 600 decoders alike,
// since mixed mode sends both in one stream. A decoded AirKiss answers with its one echo byte to
// the sender's address at the echo port (10000 on a phone), a few times in case one is lost.
// Everything runs on the event loop given.
#include <chrono>
#include <string>
#include <string_view>

#include <asio.hpp>

#include "localcloud/simulator/Decoded.h"
#include "localcloud/simulator/UdpListener.h"
#include "localcloud/simulator/provisioning/AirKissDecoder.h"
#include "localcloud/simulator/provisioning/SmartLinkDecoder.h"

namespace localcloud {

class LengthChannelReceiver {
public:
    static constexpr int kEchoCopies = 5;
    static constexpr std::chrono::milliseconds kEchoInterval{100};

    LengthChannelReceiver(asio::io_context& io, const std::string& host, int port, int echoPort,
                          std::string_view smartLinkKey, Decoded decoded);
    int port() const;

private:
    void received(std::size_t length, const asio::ip::udp::endpoint& sender);
    void sendEcho(std::uint8_t byte, asio::ip::address phone, int copiesLeft);

    asio::steady_timer echoTimer_;
    int echoPort_;
    Decoded decoded_;
    AirKissDecoder airKiss_;
    SmartLinkDecoder smartLink_;
    UdpListener listener_;  // last: what it receives goes to the members above
};

}  // namespace localcloud
