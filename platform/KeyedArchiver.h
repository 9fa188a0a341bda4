#pragma once
// The keyed archive of records (NSKeyedArchiver): a record's keyed values as JSON, written atomically.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class KeyedArchiver {
public:
    static bool archiveRootObject(const nlohmann::json& object, const std::string& path, unsigned mode = 0600);
    // None when the file is missing or is not an archive of ours.
    static std::optional<nlohmann::json> unarchiveObjectWithFile(const std::string& path);
};

}  // namespace platform
