/*
 * Looks up a setting: a non-empty environment variable name is tried first, then the main bundle's
 * Info key; a string is returned as it is, a number as its JSON text, any other type as nothing.
 * The second overload puts the fallback in place of nothing.
 */
#include "platform/Settings.h"

#include <cstdlib>

#include "platform/Bundle.h"

namespace platform {

std::optional<std::string> Settings::value(const std::string& infoKey, const std::string& envName) {
    if (!envName.empty()) {
        if (const char* v = std::getenv(envName.c_str())) return std::string(v);
    }
    if (!infoKey.empty()) {
        if (auto bundle = Bundle::main()) {
            auto v = bundle->objectForInfoDictionaryKey(infoKey);
            if (v && v->is_string()) return v->get<std::string>();
            // A number comes back as its JSON text: 3 becomes "3".
            if (v && v->is_number()) return v->dump();
        }
    }
    return std::nullopt;
}

std::string Settings::value(const std::string& infoKey, const std::string& envName, const std::string& fallback) {
    return value(infoKey, envName).value_or(fallback);
}

}  // namespace platform
