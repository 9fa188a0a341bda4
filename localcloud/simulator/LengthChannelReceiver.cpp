/*
 * Feeds every datagram length from the UDP listener to both decoders independently. An AirKiss
 * result starts a chain of echo bytes on one timer and reports the network; a SmartLink result
 * only reports it.
 */
#include "localcloud/simulator/LengthChannelReceiver.h"

#include <cstdio>

namespace localcloud {

LengthChannelReceiver::LengthChannelReceiver(asio::io_context& io, const std::string& host, int port, int echoPort,
                                             std::string_view smartLinkKey, Decoded decoded)
    : echoTimer_(io),
      echoPort_(echoPort),
      decoded_(std::move(decoded)),
      smartLink_(smartLinkKey),
      listener_(io, host, port, [this](std::string_view datagram, const asio::ip::udp::endpoint& sender) {
          received(datagram.size(), sender);
      }) {
    // The phone sends bursts of datagrams back to back; a small buffer would drop lengths.
    listener_.socket().set_option(asio::socket_base::receive_buffer_size(1 << 20));
}

int LengthChannelReceiver::port() const { return listener_.port(); }

void LengthChannelReceiver::received(std::size_t length, const asio::ip::udp::endpoint& sender) {
    // Both decoders see every length, whichever of them it belongs to.
    if (auto result = airKiss_.feed(length)) {
        std::printf("aircleaner-sim: AirKiss echo %u to %s:%d\n", result->randomChar,
                    sender.address().to_string().c_str(), echoPort_);
        std::fflush(stdout);
        sendEcho(result->randomChar, sender.address(), kEchoCopies);
        if (decoded_) decoded_("airkiss", result->ssid, result->password);
    }
    if (auto result = smartLink_.feed(length)) {
        if (decoded_) decoded_("smartlink600", result->ssid, result->password);
    }
}

void LengthChannelReceiver::sendEcho(std::uint8_t byte, asio::ip::address phone, int copiesLeft) {
    listener_.sendTo({reinterpret_cast<const char*>(&byte), 1},
                     asio::ip::udp::endpoint(phone, static_cast<unsigned short>(echoPort_)));
    if (copiesLeft <= 1) return;
    // With kEchoCopies 5 and 100 ms, copies leave at 0, 100, 200, 300 and 400 ms. Setting the
    // expiry cancels a wait still pending, whose handler then gets an error and stops, so a newer
    // echo chain replaces an older one.
    echoTimer_.expires_after(kEchoInterval);
    echoTimer_.async_wait([this, byte, phone, copiesLeft](std::error_code error) {
        if (!error) sendEcho(byte, phone, copiesLeft - 1);
    });
}

}  // namespace localcloud
