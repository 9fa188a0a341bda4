#include "localcloud/simulator/SmntResponder.h"

#include <cstdio>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/LogText.h"

namespace localcloud {

namespace {
constexpr std::size_t kMaxLogged = 64;  // a phone that changes its text for ever must not fill the memory
}

SmntResponder::SmntResponder(asio::io_context& io, const std::string& host, int port, std::string deviceId,
                             std::string type, std::function<bool()> joined)
    : socket_(io, asio::ip::udp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port))),
      deviceId_(std::move(deviceId)),
      type_(std::move(type)),
      joined_(std::move(joined)) {
    receive();
}

int SmntResponder::port() const { return socket_.local_endpoint().port(); }

std::string SmntResponder::answer(std::string_view text, const std::string& deviceId, const std::string& type) {
    if (text.substr(0, 5) != "SMNT_") return "";
    return DevicePath{deviceId, "MNT", "1", type}.toString() + "\n";
}

void SmntResponder::receive() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_, [this](std::error_code error, std::size_t length) {
        if (error == asio::error::operation_aborted) return;
        if (!error) received(length);
        receive();
    });
}

void SmntResponder::received(std::size_t length) {
    std::string text(buffer_.data(), length);
    std::string reply = answer(text, deviceId_, type_);
    if (reply.empty()) return;  // not discovery
    bool joined = joined_ && joined_();
    std::string key = sender_.address().to_string() + " " + text + (joined ? " 1" : " 0");
    if (logged_.size() < kMaxLogged && logged_.insert(key).second) {
        std::printf("aircleaner-sim: %s SMNT \"%s\" from %s:%d, %s\n", deviceId_.c_str(), logText(text).c_str(),
                    sender_.address().to_string().c_str(), sender_.port(), joined ? "answered" : "not joined yet");
        std::fflush(stdout);
    }
    if (!joined) return;
    std::error_code ignored;
    socket_.send_to(asio::buffer(reply), sender_, 0, ignored);
}

}  // namespace localcloud
