/*
 * Supplies the device facts through a provider slot that holds the system provider by default.
 * uname's machine, system name and release are read once for the process, while the host name is
 * read at each call. The vendor identifier lives in a file under the library folder. It is read,
 * checked for the upper-case UUID shape, and replaced by a fresh random one when missing or
 * malformed. The result is cached per path, so a change of data root reads that root's file.
 */
#include "platform/DeviceIdentity.h"

#include <sys/utsname.h>
#include <unistd.h>
#include <cctype>
#include <mutex>
#include <random>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProviderSlot.h"

namespace platform {

namespace {

// Sixteen random bytes with the version and variant bits set, printed as upper-case hex in
// 8-4-4-4-12 groups. That is 36 characters plus the terminator in the 37-byte buffer.
std::string makeUUID() {
    unsigned char b[16];
    std::random_device rd;
    for (auto& x : b) x = static_cast<unsigned char>(rd());
    b[6] = (b[6] & 0x0F) | 0x40;  // version 4
    b[8] = (b[8] & 0x3F) | 0x80;  // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// Accepts only the shape makeUUID writes: dashes at 8, 13, 18 and 23 and upper-case hex everywhere
// else, so a lower-case identifier gets replaced.
bool looksLikeUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash
                ? s[i] != '-'
                : !(std::isxdigit(static_cast<unsigned char>(s[i])) && !std::islower(static_cast<unsigned char>(s[i]))))
            return false;
    }
    return true;
}

class SystemIdentity : public DeviceIdentity {
public:
    std::string machine() override { return uts().machine; }
    std::string systemName() override { return uts().sysname; }
    std::string systemVersion() override { return uts().release; }
    std::string deviceName() override {
        utsname now{};
        ::uname(&now);
        return now.nodename;
    }

    // Read (or made) once per data root: every signed request carries it.
    std::string identifierForVendor() override {
        std::string path = Paths::library() + "/identifierForVendor";
        std::lock_guard lock(mutex_);
        // The same data root as last time returns the cached identifier without touching the file.
        if (path == path_) return id_;
        std::string id;
        // Only the first line counts, which drops the newline written with the identifier.
        if (auto stored = Files::read(path)) id = stored->substr(0, stored->find_first_of("\r\n"));
        if (!looksLikeUUID(id)) {
            id = makeUUID();
            Files::writeAtomically(path, id + "\n", 0600);
        }
        path_ = path;
        id_ = id;
        return id;
    }

private:
    // The machine and the system do not change while the process runs (the host name may).
    static const utsname& uts() {
        // The lambda runs once, on first use; C++ makes this initialisation thread-safe.
        static const utsname u = [] {
            utsname read{};
            ::uname(&read);
            return read;
        }();
        return u;
    }
    std::mutex mutex_;  // one vendor identifier even when first asked from two threads; guards the two below
    std::string path_;
    std::string id_;
};

ProviderSlot<DeviceIdentity, SystemIdentity>& slot() {
    static auto* s = new ProviderSlot<DeviceIdentity, SystemIdentity>();
    return *s;
}

}  // namespace

std::shared_ptr<DeviceIdentity> DeviceIdentity::current() { return slot().get(); }

void DeviceIdentity::setCurrent(std::shared_ptr<DeviceIdentity> identity) { slot().set(std::move(identity)); }

}  // namespace platform
