/*
 * Binds a UDP socket in the constructor and from then on keeps one receive outstanding, handing
 * each datagram and its sender to the callback and rearming afterwards.
 */
#include "localcloud/simulator/UdpListener.h"

namespace localcloud {

UdpListener::UdpListener(asio::io_context& io, const std::string& host, int port, Received received)
    : socket_(io, asio::ip::udp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      received_(std::move(received)) {
    receive();
}

int UdpListener::port() const { return socket_.local_endpoint().port(); }

void UdpListener::sendTo(std::string_view bytes, const asio::ip::udp::endpoint& to) {
    std::error_code ignored;
    socket_.send_to(asio::buffer(bytes.data(), bytes.size()), to, 0, ignored);
}

void UdpListener::receive() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_, [this](std::error_code error, std::size_t length) {
        // Only cancellation stops the loop; any other error skips that datagram and the next
        // receive is started.
        if (error == asio::error::operation_aborted) return;
        if (!error && received_) received_({buffer_.data(), length}, sender_);
        receive();
    });
}

}  // namespace localcloud
