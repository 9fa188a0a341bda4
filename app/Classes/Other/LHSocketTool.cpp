/*
 * Process-wide TCP helper. The static calls all go through the one shared instance, which makes
 * its socket lazily and keeps the receive block for the delegate callbacks.
 */
#include "app/Classes/Other/LHSocketTool.h"

#include "sdk/Model/VLTextComponents.h"

std::shared_ptr<LHSocketTool> LHSocketTool::shareSocketTool() {
    static auto tool = std::make_shared<LHSocketTool>();
    return tool;
}

const std::shared_ptr<VLAsyncSocket>& LHSocketTool::socket() {
    // weak_from_this keeps the socket from owning the tool; it needs the tool held by a
    // shared_ptr, as shareSocketTool does.
    if (!socket_) socket_ = VLAsyncSocket::make(weak_from_this());
    return socket_;
}

void LHSocketTool::connetToHOST(const std::string& host, uint16_t port, Receive receive) {
    auto tool = shareSocketTool();
    auto& socket = tool->socket();
    // Dropping any existing link first lets the new host replace the old one.
    if (!socket->isDisconnected()) socket->disconnect();
    socket->connectToHost(host, port);
    socket->readDataWithTimeout(-1, 1);
    tool->receive = std::move(receive);
}

void LHSocketTool::sendTCPMessage(const std::string& message, const std::string& host, uint16_t port, Receive receive) {
    auto tool = shareSocketTool();
    auto& socket = tool->socket();
    // Connects only when disconnected; an open link is reused even if host and port differ.
    if (socket->isDisconnected()) socket->connectToHost(host, port);
    socket->writeData(std::vector<uint8_t>(message.begin(), message.end()), -1, 0);
    tool->receive = std::move(receive);
}

void LHSocketTool::cutOffSocket() { shareSocketTool()->socket()->disconnect(); }

void LHSocketTool::socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>& socket, long) {
    // Each finished write starts a read, so the reply reaches the receive block.
    socket->readDataWithTimeout(-1, 0);
}

void LHSocketTool::socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long) {
    auto text = VLTextComponents::decodeUTF8(data);
    if (text && receive) receive(*text);
}
