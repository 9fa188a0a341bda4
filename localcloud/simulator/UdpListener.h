#pragma once
// A UDP socket bound to host:port whose datagrams are handed, with their sender, to a function
// on the event loop given. What the simulator's discovery and length-channel receivers share.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <asio.hpp>

namespace localcloud {

class UdpListener {
public:
    using Received = std::function<void(std::string_view datagram, const asio::ip::udp::endpoint& sender)>;

    // Throws std::system_error when the address cannot be bound.
    UdpListener(asio::io_context& io, const std::string& host, int port, Received received);
    int port() const;
    asio::ip::udp::socket& socket() { return socket_; }

    // Sends from the bound port; a failure is only a lost datagram, as on the air.
    void sendTo(std::string_view bytes, const asio::ip::udp::endpoint& to);

private:
    void receive();

    asio::ip::udp::socket socket_;
    Received received_;
    std::array<char, 65536> buffer_{};  // whole datagrams, whatever their size: the length may be the message
    asio::ip::udp::endpoint sender_;
};

}  // namespace localcloud
