#pragma once
// Texts of the main bundle's Info.
#include <optional>
#include <string>

namespace LH {

// The Info value under `key` when it is a text; none otherwise.
std::optional<std::string> infoString(const std::string& key);

}  // namespace LH
