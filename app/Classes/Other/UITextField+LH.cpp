/*
 * Reads a field through a weak reference without keeping the field alive.
 */
#include "app/Classes/Other/UITextField+LH.h"

namespace LH {

std::string text(const std::weak_ptr<platform::TextField>& field) {
    auto f = field.lock();
    return f && f->text() ? *f->text() : "";
}

}  // namespace LH
