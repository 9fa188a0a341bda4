#pragma once
// A copy of a dictionary whose nested dictionaries and arrays can be changed without touching the
// source.
#include <nlohmann/json.hpp>

namespace DeepMutableCopy {

nlohmann::json mutableDeepCopy(const nlohmann::json& dictionary);

}  // namespace DeepMutableCopy
