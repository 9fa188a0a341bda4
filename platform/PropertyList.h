#pragma once
// XML property lists (the format of the bundle's .plist resources) read into, and written from,
// JSON values: dict -> object, array -> array, string and date -> string, integer, real, true and
// false -> numbers and booleans, data -> binary.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class PropertyList {
public:
    // None for text that is not a well-formed XML property list, holds text that is not UTF-8, or a
    // real that is not finite ("nan", "inf"); `error` then says why.
    static std::optional<nlohmann::json> parse(std::string_view xml, std::string* error = nullptr);
    static std::optional<nlohmann::json> readFile(const std::string& path, std::string* error = nullptr);
    // The XML text of a value made of the kinds above (null is written as an empty string).
    static std::string write(const nlohmann::json& value);
};

}  // namespace platform
