#pragma once
// The device side of the soft-AP exchange: on each connection it sends its identity line
// "/<id>/SAP/1/<type>\n"; a configuration message "/<id>/S99/1/<ssid>,<password>!" is answered
// with "OK" and reported once.
#include <functional>
#include <memory>
#include <string>

#include <asio.hpp>

namespace localcloud {

class SoftApListener {
public:
    using Configured = std::function<void(const std::string& ssid, const std::string& password)>;

    SoftApListener(asio::io_context& io, const std::string& host, int port, std::string deviceId, std::string type,
                   Configured configured);
    int port() const;

    // Reads a configuration message for `deviceId`; nullopt-like false when it is not one.
    static bool parseConfiguration(const std::string& text, const std::string& deviceId, std::string& ssid,
                                   std::string& password);

private:
    class Session;

    void accept();

    asio::ip::tcp::acceptor acceptor_;
    std::string deviceId_;
    std::string type_;
    Configured configured_;
};

}  // namespace localcloud
