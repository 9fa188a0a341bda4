/*
 * Serves phone connections on one TCP port: each accepted socket becomes a Session, kept alive
 * only by the shared pointer its pending handlers capture. A Session sends the identity line, then
 * reads bytes into a LanMessageSplitter. Every complete message goes to answer(), which checks the
 * device id, replies to the heartbeat itself and hands anything else to the Control callback.
 * Non-empty replies return through the session's write queue. All handlers run on the one
 * io_context, so sessions share the listener's fields without locks.
 */
#include "localcloud/simulator/LanLinkListener.h"

#include <array>
#include <cstdio>
#include <deque>
#include <memory>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/LogText.h"
#include "localcloud/simulator/LanMessageSplitter.h"

namespace localcloud {

// One phone connection; pending reads and writes keep it alive, nothing else does.
class LanLinkListener::Session : public std::enable_shared_from_this<LanLinkListener::Session> {
public:
    Session(asio::ip::tcp::socket socket, LanLinkListener& owner)
        : socket_(std::move(socket)), owner_(owner), splitter_(owner.deviceId_) {}

    void start() {
        // The identity line goes out before the first read is started, so it comes before any
        // answer on this socket.
        send("/" + owner_.deviceId_ + "/type/1/" + owner_.type_ + "\n");
        read();
    }

private:
    void send(const std::string& text) {
        // Each answer owns its bytes until written; asio keeps the order of writes on one socket
        // only when each starts after the last has finished, so answers wait in a queue.
        queue_.push_back(text);
        if (queue_.size() == 1) writeNext();
    }

    void writeNext() {
        asio::async_write(socket_, asio::buffer(queue_.front()),
                          [self = shared_from_this()](std::error_code error, std::size_t) {
                              // Popped only once the write has completed, because the front string
                              // is the buffer asio was writing from. After an error the chain of
                              // writes stops here.
                              self->queue_.pop_front();
                              if (!error && !self->queue_.empty()) self->writeNext();
                          });
    }

    void read() {
        socket_.async_read_some(asio::buffer(buffer_),
                                [self = shared_from_this()](std::error_code error, std::size_t size) {
                                    if (error) return;
                                    // One read can carry several messages, or none; each is
                                    // answered in the order it arrived.
                                    for (const auto& message : self->splitter_.feed({self->buffer_.data(), size})) {
                                        std::string reply = self->owner_.answer(message);
                                        if (!reply.empty()) self->send(reply);
                                    }
                                    self->read();
                                });
    }

    asio::ip::tcp::socket socket_;
    LanLinkListener& owner_;
    LanMessageSplitter splitter_;
    std::array<char, 1024> buffer_{};
    std::deque<std::string> queue_;
};

LanLinkListener::LanLinkListener(asio::io_context& io, const std::string& host, int port, std::string deviceId,
                                 std::string type, Control control)
    : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      deviceId_(std::move(deviceId)),
      type_(std::move(type)),
      control_(std::move(control)) {
    accept();
}

int LanLinkListener::port() const { return acceptor_.local_endpoint().port(); }

std::string LanLinkListener::answer(const std::string& message) const {
    auto path = DevicePath::parse(message);
    if (!path || path->deviceId != deviceId_) {
        std::fprintf(stderr, "aircleaner-sim: LAN link ignored \"%s\"\n", logText(message).c_str());
        return "";
    }
    if (path->sensor == "POLL") return DevicePath{deviceId_, "POLL", type_, "1"}.toString() + "\n";
    // POLL was handled above and never reaches the control; with no control set, every other
    // message counts as refused.
    auto fields = control_ ? control_(path->sensor, path->data) : std::nullopt;
    std::printf("aircleaner-sim: LAN link control S%s %s%s\n", logText(path->sensor).c_str(),
                logText(path->data).c_str(), fields ? "" : " refused");
    std::fflush(stdout);
    if (!fields) return "";
    return DevicePath{deviceId_, "00", type_, *fields}.toString() + "\n";
}

void LanLinkListener::accept() {
    acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
        if (error) return;  // the acceptor was closed
        std::make_shared<Session>(std::move(socket), *this)->start();
        // Rearmed after each connection so the acceptor keeps taking new phones.
        accept();
    });
}

}  // namespace localcloud
