#pragma once
// Soft-AP configuration: hands the home network's name and password to a new device while the
// phone is joined to the device's own access point. The device listens on VLServerSettings'
// soft-AP address (192.168.1.1 port 2000 unless set), sends an identity line when a connection
// opens ("/<16-character device id...>/.../<type>"), takes one configuration message
// "/<device id>/S99/1/<ssid>,<password>!" and acknowledges with a text holding "OK".
//
// Two one-second timers drive it: the probe (reconnect, wait for the identity; 59 attempts, then
// it gives up with a failure) and the send (write the message on ticks 3 to 6; then, or on "OK",
// report). The step-by-step form (connectAP, then sendDeviceID from the delegate's identity report)
// leaves the decision to the caller; configWithSSID filters by company and type itself and ends in
// exactly one report: success, or a failure (the filter's refusal, no identity, no network name to
// send, or its time limit).
//
// Threads: the state, both timers and the socket's events live on one serial queue of the object's
// own; every delegate call arrives on the main queue. Calls may come from any thread and take
// effect before they return. After stop() (called on the main queue) or the object's end, no
// delegate call is made. The delegate is held weakly; nothing sent is logged, only what the device
// sends, so the password reaches no log.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Error.h"
#include "platform/Queue.h"

// Every operation is optional: the default does nothing.
class VLAPConfigDelegate {
public:
    virtual ~VLAPConfigDelegate() = default;
    // An identity line arrived: the 16-character device id, its first 4 characters, the type.
    virtual void APConfigReceiceDeviceID(const std::string& /*deviceID*/, const std::string& /*companyID*/,
                                         const std::string& /*type*/) {}
    // The device acknowledged, or the send run gave up.
    virtual void APConfigReceiveOK() {}
    // Right after APConfigReceiveOK, with the identity the filtering form accepted (none otherwise).
    virtual void APConfigSuccessWithDeviceID(const std::optional<std::string>& /*deviceID*/,
                                             const std::optional<std::string>& /*type*/) {}
    // The filtering form's filter refused the identity ("厂商ID或类型错误", 0); or the run ended without
    // a device: the probe gave up, the filtering form had no network name to send or ran out of
    // time ("error", 0).
    virtual void APConfigFailureWithError(const platform::Error& /*error*/) {}
};

// What an identity line says.
struct VLAPIdentity {
    std::string deviceID;
    std::string companyID;
    std::string type;
    bool operator==(const VLAPIdentity&) const = default;
};

class VLAPConfig : public std::enable_shared_from_this<VLAPConfig> {
public:
    // Reads of the probe carry these tags: report only, or report, filter and send.
    static constexpr long kTagReport = 1;
    static constexpr long kTagReportFilterSend = 3;
    static constexpr long kTagAcknowledgement = 2;
    static constexpr long kProbeTicks = 60;
    static constexpr long kSendTicks = 60;
    // The filter's refusal, and the failure of a run that found no device to configure.
    static constexpr const char* kFilterErrorDomain = "厂商ID或类型错误";
    static constexpr const char* kFailureDomain = "error";

    VLAPConfig();
    ~VLAPConfig();
    VLAPConfig(const VLAPConfig&) = delete;
    VLAPConfig& operator=(const VLAPConfig&) = delete;

    void setDelegate(std::weak_ptr<VLAPConfigDelegate> delegate);
    std::shared_ptr<VLAPConfigDelegate> delegate() const;

    // The probe with tag 1: report the identity only.
    void connectAP();
    void connectAPWithTag(long tag);
    // The send run; nothing when the device id or the network name is missing or empty.
    void sendDeviceID(const std::optional<std::string>& deviceID, const std::optional<std::string>& SSID,
                      const std::optional<std::string>& password);
    // The filtering form: no company means any; no or empty types means any (each element a number
    // or a text, compared by its whole-number value). A `timeLimit` of 1 second or more ends the run
    // with a failure when it has not ended by then.
    void configWithSSID(const std::optional<std::string>& SSID, const std::optional<std::string>& password,
                        const std::optional<std::string>& companyID,
                        const std::optional<std::vector<nlohmann::json>>& types, long timeLimit = 0);
    // Ends any run: both timers, the socket; no delegate call after it.
    void stop();

    // The identity the filtering form accepted, and the counters (read on the object's queue).
    std::optional<std::string> deviceID() const;
    std::optional<std::string> type() const;
    long long count1() const;
    long long count2() const;
    const std::shared_ptr<platform::Queue>& queue() const { return queue_; }

    // The rules, on their own.
    // An identity line's fields; none for fewer than 4 "/"-parts or a field 1 shorter than 16
    // characters (such a reply is ignored and the probe goes on).
    static std::optional<VLAPIdentity> readIdentity(const std::string& text);
    static bool accepts(const std::optional<std::string>& companyFilter,
                        const std::optional<std::vector<nlohmann::json>>& types, const VLAPIdentity& identity);
    static std::string configurationMessage(const std::string& deviceID, const std::string& ssid,
                                            const std::string& password);

private:
    struct State;
    class SocketEvents;
    void probe(long tag);
    void probeTick(long tag);
    void send(const std::string& deviceID, const std::string& ssid, const std::string& password);
    void sendTick();
    void received(const std::vector<uint8_t>& data, long tag);
    void cancelTimers();
    void cancelLimit();
    // Ends the run with the failure ("error", 0): timers, limit and socket.
    void giveUp();
    // Hands a delegate call to the main queue, to be made unless stop() came first.
    void report(std::function<void(VLAPConfigDelegate&)> call);

    std::shared_ptr<platform::Queue> queue_;
    std::unique_ptr<State> state_;
};
