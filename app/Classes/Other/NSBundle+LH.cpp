/*
 * Returns the main bundle's Info entry under a key only when it is a string; a missing bundle or
 * key, or a number or boolean value, gives none.
 */
#include "app/Classes/Other/NSBundle+LH.h"

#include "platform/Bundle.h"

namespace LH {

std::optional<std::string> infoString(const std::string& key) {
    auto bundle = platform::Bundle::main();
    auto value = bundle ? bundle->objectForInfoDictionaryKey(key) : std::nullopt;
    if (value && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

}  // namespace LH
