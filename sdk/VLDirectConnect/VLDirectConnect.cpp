/*
 * Keeps a line-based socket connection to one device. connectSocketOnHost starts it; the device's
 * "type" line identifies the device and starts the heartbeat; later "S00" and "SEE" lines are
 * posted as notifications. connectStatus_ moves from Idle through Connecting to Identified, and
 * any disconnect returns it to Idle. Each received chunk resets the unanswered-heartbeat count. A
 * drop after the device has spoken schedules a timed reconnection, unless stopDirectConnect has
 * set bStop_.
 */
#include "sdk/VLDirectConnect/VLDirectConnect.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "sdk/Model/VLTextComponents.h"

std::shared_ptr<VLDirectConnect> VLDirectConnect::sharedInstance() {
    // Held in a shared_ptr so that weak_from_this works; the socket and both timers reach the
    // object only through weak pointers.
    static auto instance = std::make_shared<VLDirectConnect>();
    return instance;
}

const std::shared_ptr<VLAsyncSocket>& VLDirectConnect::socket() {
    // Created on first use rather than in the constructor, where weak_from_this would still be
    // empty.
    if (!socket_) socket_ = VLAsyncSocket::make(weak_from_this());
    return socket_;
}

VLDirectConnect::VLDirectConnect() = default;

VLDirectConnect::~VLDirectConnect() {
    if (beatTimer_) beatTimer_->invalidate();
    if (reconnectTimer_) reconnectTimer_->invalidate();
}

void VLDirectConnect::connectSocketOnHost(const std::string& host, uint16_t port, std::function<void()> success,
                                          std::function<void(const platform::Error&)> failure) {
    // Any state other than Idle refuses a new host and keeps the existing handlers.
    if (connectStatus_ != Idle) {
        platform::Log::write("Socket Connect: YES");
        return;
    }
    host_ = host;
    port_ = port;
    connectSuccessHandle_ = std::move(success);
    connectFailureHandle_ = std::move(failure);
    disconnectSocket();
    connectStatus_ = Connecting;
    bStop_ = false;
    // True until the device sends data, so a drop before then goes to the failure handler instead
    // of a reconnection.
    bFirstConnected_ = true;
    connect();
}

void VLDirectConnect::connect() {
    platform::Error error;
    readPending_ = false;
    if (!socket()->connectToHost(host_, port_, kConnectTimeout, &error)) {
        // An immediate refusal is only logged and resets the state; neither handler is called
        // here.
        connectStatus_ = Idle;
        platform::Log::write("connect error: --- " + error.domain + " " + std::to_string(error.code));
    }
}

void VLDirectConnect::socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string& host,
                                             uint16_t port) {
    platform::Log::writef("Cool, I'm connected %s:%d! That was easy.", host.c_str(), port);
    socketBeginReadData();
}

void VLDirectConnect::socketBeginReadData() {
    // One read at a time: each takes whatever has arrived.
    if (readPending_) return;
    readPending_ = true;
    socket()->readDataWithTimeout(-1, kReadTag);
}

void VLDirectConnect::socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data,
                                        long tag) {
    readPending_ = false;
    // The device spoke: the heartbeats sent before count no more. Reset first, so that the one
    // the identity line sends at once is counted as sent after it.
    bFirstConnected_ = false;
    beatCount_ = 0;
    auto text = VLTextComponents::decodeUTF8(data);
    platform::Log::writef("ReadData:%s,tag=%ld", text ? text->c_str() : "(null)", tag);
    if (text) {
        // Line by line, each keeping its line end; what follows the last one is a message too.
        size_t start = 0;
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            // "a\nb" yields "a\n" and then "b".
            end = end == std::string::npos ? text->size() : end + 1;
            received(text->substr(start, end - start));
            start = end;
        }
    }
    socketBeginReadData();
}

void VLDirectConnect::received(const std::string& message) {
    auto fields = VLTextComponents::split(message, '/');
    // Lines look like "/<id>/<kind>/.../<last>": the leading slash makes fields[0] empty and
    // fields[2] the kind, and lines with fewer than four fields are ignored.
    if (fields.size() < 4) return;
    const std::string& kind = fields[2];
    if (kind == "type") {
        auto id = VLTextComponents::firstCharacters(fields[1], 16);
        if (!id) return;
        deviceId_ = id;
        // The type is the last field with its line end removed, since each line keeps its '\n'.
        deviceType_ = VLTextComponents::removing(fields.back(), '\n');
        socketDidConnectBeginSendBeat();
        if (auto success = connectSuccessHandle_) success();
    } else if (kind == "S00" && deviceId_) {
        platform::NotificationCenter::defaultCenter()->post(
            kStatusNotification, nullptr, {{"deviceID", *deviceId_}, {"MQTTData", fields.back()}, {"MQTTCMD", "S00"}});
    } else if (kind == "SEE" && deviceId_) {
        platform::NotificationCenter::defaultCenter()->post(kEventNotification, nullptr,
                                                            {{"MQTTData", fields.back()}, {"deviceID", *deviceId_}});
    }
}

void VLDirectConnect::socketDidConnectBeginSendBeat() {
    connectStatus_ = Identified;
    if (!beatTimer_) {
        std::weak_ptr<VLDirectConnect> weak = weak_from_this();
        beatTimer_ = platform::Timer::scheduled(kBeatInterval, true, [weak](const auto&) {
            if (auto self = weak.lock()) self->sendBeat();
        });
    }
    // fire() sends the first heartbeat at once rather than after one interval. An existing timer
    // is kept when the device identifies again.
    beatTimer_->fire();
}

void VLDirectConnect::sendBeat() {
    if (beatCount_ >= kUnansweredBeats) {
        // Three heartbeats went unanswered: the loss path reconnects.
        disconnectSocket();
        return;
    }
    beatCount_ += 1;
    // Heartbeats carry no line end, unlike command lines; an id or type not yet known is sent as
    // "(null)".
    std::string beat = "/" + deviceId_.value_or("(null)") + "/SPOLL/" + deviceType_.value_or("(null)") + "/1";
    socket()->writeData(std::vector<uint8_t>(beat.begin(), beat.end()), -1, kReadTag);
    socketBeginReadData();
}

bool VLDirectConnect::socketWriteDataWithCmd(const std::string& cmd, const std::string& data) {
    std::string line =
        "/" + deviceId_.value_or("(null)") + "/S" + cmd + "/" + deviceType_.value_or("(null)") + "/" + data + "\n";
    socket()->writeData(std::vector<uint8_t>(line.begin(), line.end()), -1, kReadTag);
    socketBeginReadData();
    // The line is written in any state; the result only tells whether the device had been
    // identified.
    return connectStatus_ == Identified;
}

void VLDirectConnect::disconnectSocket() {
    // A fresh connection (or a stop) makes a reconnection still waiting pointless.
    if (reconnectTimer_) reconnectTimer_->invalidate();
    reconnectTimer_.reset();
    if (beatTimer_) beatTimer_->invalidate();
    beatTimer_.reset();
    socket()->disconnect();
    connectStatus_ = Idle;
}

void VLDirectConnect::reconnection() {
    disconnectSocket();
    connect();
}

void VLDirectConnect::socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&,
                                          const std::optional<platform::Error>& error) {
    connectStatus_ = Idle;
    readPending_ = false;
    // After stopDirectConnect, neither the failure handler nor a reconnection runs.
    if (bStop_) return;
    if (bFirstConnected_) {
        // The device never spoke on this connection: reported once, not tried again.
        if (auto failure = connectFailureHandle_) {
            failure(error.value_or(platform::Error{VLAsyncSocketError::Domain, VLAsyncSocketError::Closed, nullptr}));
        }
    } else {
        socketDidDisconectBeginSendReconnect("reconnected");
    }
    platform::Log::writef("socketDidDisconnect:%p withError: %s", static_cast<void*>(socket_.get()),
                          error ? (error->domain + " " + std::to_string(error->code)).c_str() : "(null)");
}

void VLDirectConnect::socketDidDisconectBeginSendReconnect(const std::string&) {
    // At most one reconnection waits at a time, and the heartbeat stops while it does.
    if (reconnectTimer_) return;
    if (beatTimer_) beatTimer_->invalidate();
    beatTimer_.reset();
    std::weak_ptr<VLDirectConnect> weak = weak_from_this();
    reconnectTimer_ = platform::Timer::scheduled(kReconnectDelay, false, [weak](const auto&) {
        if (auto self = weak.lock()) self->reconnection();
    });
}

void VLDirectConnect::stopDirectConnect() {
    bStop_ = true;
    disconnectSocket();
    platform::Log::write("GCDSocketManager stop!");
}
