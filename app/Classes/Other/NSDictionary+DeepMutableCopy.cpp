#include "app/Classes/Other/NSDictionary+DeepMutableCopy.h"

namespace DeepMutableCopy {

// JSON values own their members, so a copy is deep at every level.
nlohmann::json mutableDeepCopy(const nlohmann::json& dictionary) {
    return dictionary.is_object() ? dictionary : nlohmann::json::object();
}

}  // namespace DeepMutableCopy
