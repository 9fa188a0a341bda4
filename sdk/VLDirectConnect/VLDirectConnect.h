#pragma once
// The direct LAN text link to one device, beside the cloud: a TCP connection to the host and port
// the caller gives. The device first sends its identity "/<16-character id...>/type/.../<type>\n";
// then the link sends device message lines "/<id>/S<command>/<type>/<data>\n", a heartbeat
// "/<id>/SPOLL/<type>/1" (no line end) every 5 s, and announces the device's status lines:
// "MQTTPushS00" {"deviceID", "MQTTData": the last field as received, "MQTTCMD": "S00"} and
// "MQTTPushSEE" {"MQTTData", "deviceID"} (object none, main thread).
//
// A connection that closes before the device said anything fails once (the failure block) and is
// not tried again. Any later loss (three heartbeats without an answer count as one) reconnects
// 2 s later, for ever, until stopDirectConnect(), which also cancels a reconnection still waiting.
// The success block runs after every identity line. Lines in one read are handled one by one;
// status lines before the device's identity, and identity lines whose id has fewer than 16
// characters, are ignored.
//
// Threads: main thread only: the socket's events, the timers and the blocks run there.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Timer.h"
#include "sdk/Tool/VLAsyncSocket.h"

class VLDirectConnect : public VLAsyncSocketDelegate, public std::enable_shared_from_this<VLDirectConnect> {
public:
    static constexpr double kBeatInterval = 5.0;
    static constexpr double kReconnectDelay = 2.0;
    static constexpr double kConnectTimeout = 10.0;
    static constexpr long kUnansweredBeats = 3;
    static constexpr long kReadTag = 1;
    static constexpr const char* kStatusNotification = "MQTTPushS00";
    static constexpr const char* kEventNotification = "MQTTPushSEE";

    enum Status : long { Idle = -1, Connecting = 0, Identified = 1 };

    static std::shared_ptr<VLDirectConnect> sharedInstance();
    VLDirectConnect();
    ~VLDirectConnect() override;

    void connectSocketOnHost(const std::string& host, uint16_t port, std::function<void()> success,
                             std::function<void(const platform::Error&)> failure);
    // Sends "/<id>/S<cmd>/<type>/<data>\n" in any state; whether the link is identified.
    bool socketWriteDataWithCmd(const std::string& cmd, const std::string& data);
    void stopDirectConnect();

    long connectStatus() const { return connectStatus_; }
    long beatCount() const { return beatCount_; }
    const std::optional<std::string>& deviceId() const { return deviceId_; }
    const std::optional<std::string>& deviceType() const { return deviceType_; }
    bool isReconnecting() const { return reconnectTimer_ != nullptr; }

    void socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string& host, uint16_t port) override;
    void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long tag) override;
    void socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&,
                             const std::optional<platform::Error>& error) override;

private:
    // Made on first use, with this link as its delegate.
    const std::shared_ptr<VLAsyncSocket>& socket();
    void connect();
    void socketBeginReadData();
    void disconnectSocket();
    void sendBeat();
    void reconnection();
    void socketDidConnectBeginSendBeat();
    void socketDidDisconectBeginSendReconnect(const std::string& reason);
    void received(const std::string& message);

    std::shared_ptr<VLAsyncSocket> socket_;
    long beatCount_ = 0;
    std::shared_ptr<platform::Timer> beatTimer_, reconnectTimer_;
    std::function<void()> connectSuccessHandle_;
    std::function<void(const platform::Error&)> connectFailureHandle_;
    std::string host_;
    uint16_t port_ = 0;
    std::optional<std::string> deviceId_, deviceType_;
    bool bFirstConnected_ = true;
    bool bStop_ = false;
    bool readPending_ = false;
    long connectStatus_ = Idle;
};
