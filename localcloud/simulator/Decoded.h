#pragma once
// What a provisioning receiver hands on: the method's name for the log, the network's name and
// its password.
#include <functional>
#include <string>

namespace localcloud {

using Decoded = std::function<void(const std::string& method, const std::string& ssid, const std::string& password)>;

}  // namespace localcloud
