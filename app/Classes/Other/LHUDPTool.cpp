/*
 * Process-wide UDP helper. The shared instance makes its socket on the first send, bound,
 * receiving and with broadcast on, and passes each datagram's text to the last receive block.
 */
#include "app/Classes/Other/LHUDPTool.h"

#include "platform/Settings.h"
#include "sdk/Model/VLTextComponents.h"

std::shared_ptr<LHUDPTool> LHUDPTool::shareSocketTool() {
    static auto tool = std::make_shared<LHUDPTool>();
    return tool;
}

uint16_t LHUDPTool::localPort() {
    constexpr uint16_t kDefault = 9086;
    auto text = platform::Settings::value("TolvaneUDPToolPort", "TOLVANE_UDP_TOOL_PORT");
    // Only one to five plain digits get through, so stol below cannot overflow. Signs, spaces or
    // longer text fall back to 9086.
    if (!text || text->empty() || text->size() > 5 || text->find_first_not_of("0123456789") != std::string::npos) {
        return kDefault;
    }
    long port = std::stol(*text);
    // Example: "0" or "70000" give 9086, while "5000" gives 5000.
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : kDefault;
}

const std::shared_ptr<VLAsyncUdpSocket>& LHUDPTool::udpSoket() {
    if (!socket_) {
        socket_ = VLAsyncUdpSocket::make(weak_from_this());
        // As the tool always did: a port in use or a refused option leaves it sending from another.
        socket_->bindToPort(localPort());
        // Receiving starts here once, when the socket is made, so later sends only write.
        socket_->beginReceiving();
        socket_->enableBroadcast(true);
    }
    return socket_;
}

void LHUDPTool::sendMessage(const std::string& message, const std::string& host, uint16_t port, Receive receive) {
    auto tool = shareSocketTool();
    // Every send carries kSendTag.
    tool->udpSoket()->sendData(std::vector<uint8_t>(message.begin(), message.end()), host, port, -1, kSendTag);
    tool->receive = std::move(receive);
}

void LHUDPTool::udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>&, const std::vector<uint8_t>& data,
                                        const std::vector<uint8_t>&) {
    auto text = VLTextComponents::decodeUTF8(data);
    if (text && receive) receive(*text);
}
