#pragma once
// SMNT discovery as the provisioning modes use it: the reply filter (VLReplyFilter) with the
// caller's filters, an optional check of the reply's sender host, and the rule that the first
// accepted reply is reported once. The broadcast methods start it after their delay
// (VLBroadcastRun); mode 5 runs it alone. stop() ends discovery; nothing is reported after it.
//
// Threads: main thread only; the reports arrive there.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLSendSMNT.h"

class VLSMNTStep : public std::enable_shared_from_this<VLSMNTStep> {
public:
    using Report = std::function<void(const std::optional<std::string>& deviceID, const std::string& type)>;
    // Further acceptance by the reply's sender host (mode 4: the host that echoed).
    using HostCheck = std::function<bool(const std::string& host)>;

    // A new discovery (its parameter fetch starts) with the caller's filters.
    static std::shared_ptr<VLSMNTStep> make(std::optional<std::string> companyID, VLReplyFilter::Types types);

    // Discovery now: the first reply that passes the filter and `check` is handed to `report`, once.
    void start(Report report, HostCheck check = nullptr);
    void stop();

    bool isStopped() const { return stopped_; }
    bool hasReported() const { return receiveDeviceID_; }
    const std::shared_ptr<VLSendSMNT>& sendSMNT() const { return sendSMNT_; }

    VLSMNTStep() = default;

private:
    std::optional<std::string> companyID_;
    VLReplyFilter::Types types_;
    std::shared_ptr<VLSendSMNT> sendSMNT_;
    bool receiveDeviceID_ = false;
    bool stopped_ = false;
};
