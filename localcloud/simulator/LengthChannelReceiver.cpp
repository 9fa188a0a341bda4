#include "localcloud/simulator/LengthChannelReceiver.h"

#include <cstdio>

namespace localcloud {

LengthChannelReceiver::LengthChannelReceiver(asio::io_context& io, const std::string& host, int port, int echoPort,
                                             std::string_view smartLinkKey, Decoded decoded)
    : socket_(io, asio::ip::udp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      echoTimer_(io),
      echoPort_(echoPort),
      decoded_(std::move(decoded)),
      smartLink_(smartLinkKey) {
    // The phone sends bursts of datagrams back to back; a small buffer would drop lengths.
    socket_.set_option(asio::socket_base::receive_buffer_size(1 << 20));
    socket_.set_option(asio::socket_base::broadcast(true));
    receive();
}

int LengthChannelReceiver::port() const { return socket_.local_endpoint().port(); }

void LengthChannelReceiver::receive() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_, [this](std::error_code error, std::size_t length) {
        if (error == asio::error::operation_aborted) return;
        if (!error) received(length);
        receive();
    });
}

void LengthChannelReceiver::received(std::size_t length) {
    if (auto result = airKiss_.feed(length)) {
        std::printf("aircleaner-sim: AirKiss echo %u to %s:%d\n", result->randomChar,
                    sender_.address().to_string().c_str(), echoPort_);
        std::fflush(stdout);
        sendEcho(result->randomChar, sender_.address(), kEchoCopies);
        if (decoded_) decoded_("airkiss", result->ssid, result->password);
    }
    if (auto result = smartLink_.feed(length)) {
        if (decoded_) decoded_("smartlink600", result->ssid, result->password);
    }
}

void LengthChannelReceiver::sendEcho(std::uint8_t byte, asio::ip::address phone, int copiesLeft) {
    std::error_code ignored;
    socket_.send_to(asio::buffer(&byte, 1), asio::ip::udp::endpoint(phone, static_cast<unsigned short>(echoPort_)), 0,
                    ignored);
    if (copiesLeft <= 1) return;
    echoTimer_.expires_after(kEchoInterval);
    echoTimer_.async_wait([this, byte, phone, copiesLeft](std::error_code error) {
        if (!error) sendEcho(byte, phone, copiesLeft - 1);
    });
}

}  // namespace localcloud
