#pragma once
// The device's end of the direct LAN text link. On each connection it sends its identity line
// "/<id>/type/1/<type>\n"; then, per message from the phone (see LanMessageSplitter):
//   "/<id>/S<sensor>/<type>/<value>\n"  a control, applied to the device's state; when it changed
//                                       something or asked for the status ("00", "-1"), the
//                                       answer is the status line "/<id>/S00/<type>/<fields>\n"
//   "/<id>/SPOLL/<type>/1"              the heartbeat, answered "/<id>/SPOLL/<type>/1\n"
// Messages for another device and anything else are logged and ignored.
// Everything runs on the event loop given.
#include <functional>
#include <optional>
#include <string>

#include <asio.hpp>

namespace localcloud {

class LanLinkListener {
public:
    // Applies a control to the device; the status fields to send back, or nullopt when the
    // control was refused.
    using Control = std::function<std::optional<std::string>(const std::string& sensor, const std::string& value)>;

    LanLinkListener(asio::io_context& io, const std::string& host, int port, std::string deviceId, std::string type,
                    Control control);
    int port() const;

    // The answer to one message, empty when there is none.
    std::string answer(const std::string& message) const;

private:
    class Session;

    void accept();

    asio::ip::tcp::acceptor acceptor_;
    std::string deviceId_;
    std::string type_;
    Control control_;
};

}  // namespace localcloud
