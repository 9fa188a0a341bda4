#pragma once
// Deployment settings: a value from the environment, else from the main bundle's Info, else the
// given default.
#include <optional>
#include <string>

namespace platform {

class Settings {
public:
    static std::optional<std::string> value(const std::string& infoKey, const std::string& envName);
    static std::string value(const std::string& infoKey, const std::string& envName, const std::string& fallback);
};

}  // namespace platform
