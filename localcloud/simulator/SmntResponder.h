#pragma once
// SMNT discovery, device side: a text beginning with "SMNT_" ("SMNT_0", or "SMNT_<a>,<b>" with
// the cloud's two parameters) on UDP port 4000 is answered to its sender with
// "/<id>/SMNT/1/<type>\n", but only once the device has joined a network. Each new text from a
// sender is logged once, so that a test sees which parameters the phone used.
// Everything runs on the event loop given.
#include <functional>
#include <set>
#include <string>

#include <asio.hpp>

#include "localcloud/simulator/UdpListener.h"

namespace localcloud {

class SmntResponder {
public:
    SmntResponder(asio::io_context& io, const std::string& host, int port, std::string deviceId, std::string type,
                  std::function<bool()> joined);
    int port() const;

    // The answer to `text`, or empty when it is no SMNT request.
    static std::string answer(std::string_view text, const std::string& deviceId, const std::string& type);

private:
    void received(std::string_view text, const asio::ip::udp::endpoint& sender);

    std::string deviceId_;
    std::string type_;
    std::function<bool()> joined_;
    std::set<std::string> logged_;
    UdpListener listener_;  // last: what it receives goes to the members above
};

}  // namespace localcloud
