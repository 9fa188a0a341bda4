/*
 * Builds the signature text and hashes it, and turns the configured "key:secret" list into a
 * lookup map from application key to secret.
 */
#include "localcloud/cloud/RequestSignature.h"

#include <stdexcept>

#include "localcloud/common/Hashing.h"

namespace localcloud {

const char* const kDefaultAppKeys =
    "300715:A3C90E47B21F4D58E6071B9C5F2A8D64,300722:7D2B64E09A1C4F3587E2D60B1C93FA58,"
    "300731:C85F12A7E3094B6D91A0F7E24B56D3C1,300746:2E9A4C71F05D4B83A6C9E1207D4F8B95,"
    "300758:9B06D3E52A784C1FB3E5C8702D9A41E6,300763:61F8B2D04C9E4A7385D1E6B93A0C72F4";

// Parameters is ordered by key, so the concatenation order is fixed. With secret "s" and {a:"1",
// b:"2", sign:"x"}, the text hashed is "sa1b2s".
std::string computeSignature(const Parameters& parameters, const std::string& secret) {
    std::string text = secret;
    for (const auto& [key, value] : parameters) {
        if (key == "sign") continue;
        text += key;
        text += value;
    }
    text += secret;
    return md5Hex(text, true);
}

// Empty entries, such as those left by ",," or a trailing comma, are skipped. An entry with no
// colon, an empty key or an empty secret throws. The entry splits at its first colon, so a secret
// may contain colons, and a repeated key keeps its last secret.
AppKeys::AppKeys(const std::string& list) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string pair = list.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        auto colon = pair.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == pair.size()) {
            throw std::invalid_argument("application key entry is not key:secret: " + pair);
        }
        secrets_[pair.substr(0, colon)] = pair.substr(colon + 1);
    }
}

std::optional<std::string> AppKeys::secretFor(const std::string& key) const {
    auto it = secrets_.find(key);
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
}

}  // namespace localcloud
