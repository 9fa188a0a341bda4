#pragma once
// SMNT discovery: finds a device on the phone's network by broadcasting "SMNT_0" (or
// "SMNT_<first>,<second>" once the two SMNT parameters are known) to the SMNT port every 0.3 s
// and handing each well-formed reply to a block. The parameters come from "connectpre.json" on
// the web host (VLServerSettings), fetched at once and then every second until known.
//
// A reply is "/"-separated text of exactly 5 parts: empty, a field beginning with the 16-character
// device id (its first 4 characters are the company id), two more fields, and the type (every
// "\n" removed). readReply() is the one parse of it for every provisioning method.
//
// Threads: make, start and stop on the main thread; the replies and the block arrive there. The
// sending loop runs on its own serial queue "SendSMNT"; after stop() nothing more is sent and no
// reply reaches the block. A start while a run goes on, or after stop(), begins a new run on a
// socket of its own; the old run's loop ends and closes only its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/StopFlag.h"
#include "platform/Timer.h"
#include "sdk/Tool/VLAsyncUdpSocket.h"

// A device's answer to discovery: the id and company are none when the id field is shorter than
// 16 characters.
struct VLSMNTReply {
    std::optional<std::string> deviceID;
    std::optional<std::string> companyID;
    std::string type;
    bool operator==(const VLSMNTReply&) const = default;
};

using VLSMNTMessageBlock =
    std::function<void(const std::optional<std::string>& deviceID, const std::optional<std::string>& companyID,
                       const std::string& type, const std::vector<uint8_t>& address)>;

class VLSendSMNT : public VLAsyncUdpSocketDelegate, public std::enable_shared_from_this<VLSendSMNT> {
public:
    static constexpr double kSendInterval = 0.3;
    static constexpr double kFetchInterval = 1.0;
    static constexpr const char* kDefaultText = "SMNT_0";

    // init: fetches the parameters at once and every second until they are known.
    static std::shared_ptr<VLSendSMNT> make();
    ~VLSendSMNT() override;

    void sendSMNTReceiveDeviceMessage(VLSMNTMessageBlock block);
    // One broadcast of the current text (none below 4 characters).
    void sendSMNTData();
    // One fetch of the parameters.
    void requestIPAddressForSMNT();
    void stop();

    std::string smntStr() const;
    bool isFetching() const { return requestTimer != nullptr; }

    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override;

    // The rules on their own.
    static std::optional<VLSMNTReply> readReply(const std::string& text);
    // The broadcast text a "connectpre.json" reply gives: none (keep the current one) unless it is
    // an array of at least one item.
    static std::optional<std::string> textForParameters(const nlohmann::json& reply);
    // The address's host, as the text of an IPv4-mapped IPv6 address is cut after "ffff:".
    static std::string hostText(const std::vector<uint8_t>& address);
    // "https://<web host>/connectpre.json" of the server in use.
    static std::string parametersURL();

    VLSendSMNT() = default;

private:
    void parametersArrived(const std::string& body);
    // One broadcast of the current text on a run's socket.
    void sendOn(VLAsyncUdpSocket& socket);

    // Guards the text and the socket: the sending loop reads them, the main thread writes them.
    mutable std::mutex mutex_;
    std::string smntStr_ = kDefaultText;
    // The socket of the latest run; each run's loop holds and closes its own.
    std::shared_ptr<VLAsyncUdpSocket> udpSocket;

    VLSMNTMessageBlock message;  // main thread
    std::shared_ptr<platform::Timer> requestTimer;
    std::shared_ptr<platform::StopFlag> isDoing;  // the running loop's flag; none before a start
    bool stopped_ = false;
};
