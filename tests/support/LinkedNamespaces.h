#pragma once
// A phone and a device as two network namespaces the test makes, joined by a veth pair, the
// phone's default route through it (so that broadcasts and 234.x multicast go out on the link).
// The test process enters the phone's namespace itself, before any of its threads starts: what it
// sends then never leaves the two namespaces. Removed with the object; the test leaves the phone's
// namespace first.
#include <optional>
#include <string>
#include <vector>

namespace localcloudtest {

class LinkedNamespaces {
public:
    static constexpr const char* kPhoneAddress = "10.77.0.1";
    static constexpr const char* kDeviceAddress = "10.77.0.2";

    LinkedNamespaces();
    ~LinkedNamespaces();
    LinkedNamespaces(const LinkedNamespaces&) = delete;
    LinkedNamespaces& operator=(const LinkedNamespaces&) = delete;

    // None when made; otherwise why not (a test skips on it).
    const std::optional<std::string>& unavailable() const { return unavailable_; }
    const std::string& phoneNamespace() const { return phoneNs_; }
    const std::string& deviceNamespace() const { return deviceNs_; }
    const std::string& phoneLink() const { return phoneLink_; }
    const std::string& deviceLink() const { return deviceLink_; }
    // The argument list that runs a command inside the device's namespace.
    std::vector<std::string> inDevice() const { return {"ip", "netns", "exec", deviceNs_}; }

    // This process (its calling thread and every thread started later) joins the phone's
    // namespace. The interfaces it then sees, for the test to check: lo and the phone's link.
    std::vector<std::string> enterPhone();

private:
    std::string phoneNs_, deviceNs_, phoneLink_, deviceLink_;
    std::vector<std::string> made_;
    std::optional<std::string> unavailable_;
    int home_ = -1;
};

}  // namespace localcloudtest
