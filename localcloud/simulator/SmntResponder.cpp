/*
 * Answers SMNT discovery datagrams that reach the UdpListener. received builds the reply with
 * answer and logs each new request once. It sends the reply only while the joined callback reports
 * true. That callback is asked on every datagram, so the device starts answering as soon as it
 * joins.
 */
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
    : deviceId_(std::move(deviceId)),
      type_(std::move(type)),
      joined_(std::move(joined)),
      listener_(io, host, port,
                [this](std::string_view text, const asio::ip::udp::endpoint& sender) { received(text, sender); }) {}

int SmntResponder::port() const { return listener_.port(); }

std::string SmntResponder::answer(std::string_view text, const std::string& deviceId, const std::string& type) {
    // Only the first five bytes are compared; a text shorter than five gives a shorter substring,
    // which never matches.
    if (text.substr(0, 5) != "SMNT_") return "";
    return DevicePath{deviceId, "MNT", "1", type}.toString() + "\n";
}

void SmntResponder::received(std::string_view text, const asio::ip::udp::endpoint& sender) {
    std::string reply = answer(text, deviceId_, type_);
    if (reply.empty()) return;  // not discovery
    // An empty joined callback counts as not joined.
    bool joined = joined_ && joined_();
    std::string key = sender.address().to_string() + " " + std::string(text) + (joined ? " 1" : " 0");
    // Once the set holds kMaxLogged keys nothing new is logged, but requests are still answered.
    if (logged_.size() < kMaxLogged && logged_.insert(key).second) {
        std::printf("aircleaner-sim: %s SMNT \"%s\" from %s:%d, %s\n", deviceId_.c_str(), logText(text).c_str(),
                    sender.address().to_string().c_str(), sender.port(), joined ? "answered" : "not joined yet");
        std::fflush(stdout);
    }
    if (!joined) return;
    listener_.sendTo(reply, sender);
}

}  // namespace localcloud
