/*
 * Checks and registers the demo device, then finds the account by mobile number or creates it, and
 * last binds the device to it unless it is bound there already.
 */
#include "localcloud/cloud/DemoAccount.h"

#include "localcloud/cloud/Store.h"
#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Hashing.h"

namespace localcloud {

std::optional<std::string> registerDevice(Store& store, const std::string& deviceId, const std::string& deviceKey,
                                          const std::string& type) {
    // A bad id or a key under 8 characters returns its text before the store is touched.
    if (!isDeviceId(deviceId)) return "device_id must be 16 letters or digits beginning with 105B";
    if (deviceKey.size() < 8) return "device_key must have at least 8 characters";
    store.registerDevice(deviceId, type, PasswordHash::make(deviceKey));
    return std::nullopt;
}

std::optional<std::string> ensureDemoAccount(Store& store, const DemoAccount& demo) {
    if (demo.mobile.empty() || demo.password.empty()) return "the demo account needs a mobile number and a password";
    if (auto refused = registerDevice(store, demo.deviceId, demo.deviceKey, demo.deviceType)) return refused;

    // The stored hash is of the password's MD5 hex text, not of the password itself.
    PasswordHash password = PasswordHash::make(md5Hex(demo.password));
    std::int64_t accountId = 0;
    if (auto account = store.accountByMobile(demo.mobile)) {
        accountId = account->id;
        // An existing account keeps its id and data but takes the demo password.
        store.setPassword(accountId, password);
    } else {
        Account created;
        created.mobile = demo.mobile;
        created.areaCode = demo.areaCode;
        created.password = password;
        created.userDigit = randomDigits(8);
        accountId = store.createAccount(created);
    }

    auto device = store.device(demo.deviceId);
    // Already bound to this account, nothing changes; bound elsewhere, it is unbound first, then
    // bound here under the demo title.
    if (device->owner == accountId) return std::nullopt;
    if (device->owner) store.unbindDevice(demo.deviceId);
    device->title = demo.title;
    store.bindDevice(*device, accountId);
    return std::nullopt;
}

}  // namespace localcloud
