#pragma once
// The program's UDP text tool: one socket for the process, bound to the tool's local port
// (TOLVANE_UDP_TOOL_PORT, 9086) with broadcast allowed, sending texts and handing each datagram
// that arrives, as UTF-8 text, to the block of the last send (other bytes are ignored).
// Nothing in the program calls it. Main thread only; the block runs there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/Tool/VLAsyncUdpSocket.h"

class LHUDPTool : public VLAsyncUdpSocketDelegate, public std::enable_shared_from_this<LHUDPTool> {
public:
    using Receive = std::function<void(const std::string& text)>;
    static constexpr long kSendTag = 100;

    static std::shared_ptr<LHUDPTool> shareSocketTool();
    // Sends the text to host:port; the block (replacing the last one) receives what arrives.
    static void sendMessage(const std::string& message, const std::string& host, uint16_t port, Receive receive);
    // The tool's local port: TOLVANE_UDP_TOOL_PORT (Info "TolvaneUDPToolPort"), else 9086.
    static uint16_t localPort();

    // Made, bound and receiving on first use; kept for the process.
    const std::shared_ptr<VLAsyncUdpSocket>& udpSoket();

    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>&, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override;

private:
    std::shared_ptr<VLAsyncUdpSocket> socket_;
    Receive receive;
};
