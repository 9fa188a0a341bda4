/*
 * Gives an Error's text: userInfo's NSLocalizedDescription string when present, otherwise a
 * generic message naming the domain and code.
 */
#include "platform/Error.h"

namespace platform {

std::string Error::localizedDescription() const {
    if (userInfo.is_object()) {
        auto it = userInfo.find("NSLocalizedDescription");
        if (it != userInfo.end() && it->is_string()) return it->get<std::string>();
    }
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace platform
