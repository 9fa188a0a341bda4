#pragma once
// What the phone platform tells about the device: the machine identifier and OS version (from
// uname), and a per-installation vendor identifier persisted under the data root.
#include <memory>
#include <string>

namespace platform {

class DeviceIdentity {
public:
    virtual ~DeviceIdentity() = default;
    virtual std::string machine() = 0;        // uname machine, e.g. "x86_64"
    virtual std::string systemName() = 0;     // e.g. "Linux"
    virtual std::string systemVersion() = 0;  // uname release
    virtual std::string deviceName() = 0;     // host name
    // An upper-case UUID made on first use and kept under the data root.
    virtual std::string identifierForVendor() = 0;

    static std::shared_ptr<DeviceIdentity> current();
    static void setCurrent(std::shared_ptr<DeviceIdentity> identity);  // none restores the system's
};

}  // namespace platform
