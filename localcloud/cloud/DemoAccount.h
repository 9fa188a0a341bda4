#pragma once
// The demo account and its air cleaner, made on request (scripts/run, tests) so that the road
// works at once: the account exists with the given password, the device is registered with its
// key and bound to the account.
#include <optional>
#include <string>

namespace localcloud {

class Store;

struct DemoAccount {
    std::string mobile;
    std::string areaCode = "86";
    std::string password;  // as typed; stored as the sign-in request carries it, hashed
    std::string deviceId;
    std::string deviceKey;
    std::string deviceType = "1";
    std::string title;
};

// Returns an error text, or nullopt when the account and device are in place.
std::optional<std::string> ensureDemoAccount(Store& store, const DemoAccount& demo);

// Registers a device as the maker would, unbound; an error text or nullopt.
std::optional<std::string> registerDevice(Store& store, const std::string& deviceId, const std::string& deviceKey,
                                          const std::string& type);

}  // namespace localcloud
