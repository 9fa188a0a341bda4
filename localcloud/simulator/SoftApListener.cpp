#include "localcloud/simulator/SoftApListener.h"

#include <cstdio>

#include "localcloud/common/DevicePath.h"

namespace localcloud {

namespace {
constexpr std::size_t kMaxMessage = 512;

struct Session {
    std::shared_ptr<asio::ip::tcp::socket> socket;
    std::array<char, 256> buffer{};
    std::string received;
};
}  // namespace

SoftApListener::SoftApListener(asio::io_context& io, const std::string& host, int port, std::string deviceId,
                               std::string type, Configured configured)
    : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      deviceId_(std::move(deviceId)), type_(std::move(type)), configured_(std::move(configured)) {
    accept();
}

int SoftApListener::port() const { return acceptor_.local_endpoint().port(); }

bool SoftApListener::parseConfiguration(const std::string& text, const std::string& deviceId, std::string& ssid,
                                        std::string& password) {
    std::string head = "/" + deviceId + "/S99/1/";
    auto end = text.find('!', head.size());
    if (text.rfind(head, 0) != 0 || end == std::string::npos) return false;
    std::string body = text.substr(head.size(), end - head.size());
    // The message has no escaping: the first comma ends the network name.
    auto comma = body.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    ssid = body.substr(0, comma);
    password = body.substr(comma + 1);
    return true;
}

void SoftApListener::accept() {
    auto socket = std::make_shared<asio::ip::tcp::socket>(acceptor_.get_executor());
    acceptor_.async_accept(*socket, [this, socket](std::error_code error) {
        if (error) return;  // the acceptor was closed
        serve(socket);
        accept();
    });
}

void SoftApListener::serve(std::shared_ptr<asio::ip::tcp::socket> socket) {
    auto session = std::make_shared<Session>();
    session->socket = socket;
    auto identity = std::make_shared<std::string>(DevicePath{deviceId_, "AP", "1", type_}.toString() + "\n");
    asio::async_write(*socket, asio::buffer(*identity), [identity](std::error_code, std::size_t) {});

    auto read = std::make_shared<std::function<void()>>();
    *read = [this, session, read]() {
        session->socket->async_read_some(asio::buffer(session->buffer), [this, session, read](std::error_code error,
                                                                                               std::size_t size) {
            if (error) {
                *read = nullptr;  // breaks the cycle that keeps the session alive
                return;
            }
            session->received.append(session->buffer.data(), size);
            std::string ssid, password;
            if (parseConfiguration(session->received, deviceId_, ssid, password)) {
                session->received.clear();
                auto ok = std::make_shared<std::string>("OK");
                asio::async_write(*session->socket, asio::buffer(*ok), [ok](std::error_code, std::size_t) {});
                std::printf("aircleaner-sim: configured for network \"%s\"\n", ssid.c_str());
                std::fflush(stdout);
                if (configured_) configured_(ssid, password);
            } else if (session->received.size() > kMaxMessage || session->received.find('!') != std::string::npos) {
                session->received.clear();  // not a message for this device
            }
            (*read)();
        });
    };
    (*read)();
}

}  // namespace localcloud
