/*
 * Runs the device side of a soft-AP TCP exchange. Each accepted connection becomes a Session,
 * which first writes the device's identity line and then reads, buffering bytes until
 * parseConfiguration finds a configuration message for this device. A match is answered with OK
 * and passed to the configured callback. The session keeps reading after a match, so one
 * connection can deliver several configurations.
 */
#include "localcloud/simulator/SoftApListener.h"

#include "localcloud/common/DevicePath.h"

namespace localcloud {

namespace {
// Upper bound on unparsed bytes kept per connection before they are dropped.
constexpr std::size_t kMaxMessage = 512;

}  // namespace

// One phone connection; pending reads and writes keep it alive, nothing else does.
class SoftApListener::Session : public std::enable_shared_from_this<SoftApListener::Session> {
public:
    Session(asio::ip::tcp::socket socket, SoftApListener& owner) : socket_(std::move(socket)), owner_(owner) {}

    void start(const std::string& identity) {
        send(identity);
        read();
    }

private:
    void send(const std::string& text) {
        // The text is copied into a shared buffer that the handler captures, because async_write
        // needs the bytes to outlive this call.
        auto buffer = std::make_shared<std::string>(text);
        asio::async_write(socket_, asio::buffer(*buffer),
                          [self = shared_from_this(), buffer](std::error_code, std::size_t) {});
    }

    void read() {
        socket_.async_read_some(asio::buffer(buffer_),
                                [self = shared_from_this()](std::error_code error, std::size_t size) {
                                    if (error) return;
                                    self->received(size);
                                    // Reads again after every chunk; a read error, including the
                                    // peer closing, ends the loop, and the session is freed once
                                    // no handler holds it.
                                    self->read();
                                });
    }

    void received(std::size_t size) {
        received_.append(buffer_.data(), size);
        std::string ssid, password;
        // received_ accumulates across reads, so a message split over several TCP chunks is parsed
        // once its '!' arrives.
        if (parseConfiguration(received_, owner_.deviceId_, ssid, password)) {
            received_.clear();
            send("OK");
            if (owner_.configured_) owner_.configured_(ssid, password);
        } else if (received_.size() > kMaxMessage || received_.find('!') != std::string::npos) {
            received_.clear();  // not a message for this device
        }
    }

    asio::ip::tcp::socket socket_;
    SoftApListener& owner_;
    std::array<char, 256> buffer_{};
    std::string received_;
};

SoftApListener::SoftApListener(asio::io_context& io, const std::string& host, int port, std::string deviceId,
                               std::string type, Configured configured)
    : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      deviceId_(std::move(deviceId)),
      type_(std::move(type)),
      configured_(std::move(configured)) {
    accept();
}

int SoftApListener::port() const { return acceptor_.local_endpoint().port(); }

bool SoftApListener::parseConfiguration(const std::string& text, const std::string& deviceId, std::string& ssid,
                                        std::string& password) {
    std::string head = "/" + deviceId + "/S99/1/";
    auto end = text.find('!', head.size());
    // rfind at position 0 is a prefix test; searching for '!' only from head.size() onward means a
    // '!' inside the head cannot end the body.
    if (text.rfind(head, 0) != 0 || end == std::string::npos) return false;
    std::string body = text.substr(head.size(), end - head.size());
    // The message has no escaping: the first comma ends the network name.
    auto comma = body.find(',');
    // A leading comma would give an empty network name and is refused, while an empty password is
    // allowed. Example: body My,Net,pw gives ssid My and password Net,pw.
    if (comma == std::string::npos || comma == 0) return false;
    ssid = body.substr(0, comma);
    password = body.substr(comma + 1);
    return true;
}

void SoftApListener::accept() {
    acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
        if (error) return;  // the acceptor was closed
        std::make_shared<Session>(std::move(socket), *this)
            ->start(DevicePath{deviceId_, "AP", "1", type_}.toString() + "\n");
        // The accept is rearmed only after a successful accept; an error stops accepting for good.
        accept();
    });
}

}  // namespace localcloud
