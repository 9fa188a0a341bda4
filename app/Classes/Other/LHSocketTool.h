#pragma once
// The program's TCP text tool: one socket for the process; connecting again drops the link it
// had. Every completed read is handed, as UTF-8 text, to the block of the last call (other bytes
// are ignored); after each completed write it reads again. Nothing in the program calls it.
// Main thread only; the block runs there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/Tool/VLAsyncSocket.h"

class LHSocketTool : public VLAsyncSocketDelegate, public std::enable_shared_from_this<LHSocketTool> {
public:
    using Receive = std::function<void(const std::string& text)>;

    static std::shared_ptr<LHSocketTool> shareSocketTool();
    static void connetToHOST(const std::string& host, uint16_t port, Receive receive);
    static void sendTCPMessage(const std::string& message, const std::string& host, uint16_t port, Receive receive);
    static void cutOffSocket();

    // Made on first use; kept for the process.
    const std::shared_ptr<VLAsyncSocket>& socket();

    void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long tag) override;
    void socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>&, long tag) override;

private:
    std::shared_ptr<VLAsyncSocket> socket_;
    Receive receive;
};
