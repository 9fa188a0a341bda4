#pragma once
// A hardware keyboard: what a person types goes to the first responder (the field being edited)
// through the field's own editing calls, so its delegate hears of each change as it does of the
// on-screen keyboard. The window on the desktop and the tests deliver keys here alike. Nothing on
// this path writes what is typed anywhere but into the field. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TextField;

namespace Keyboard {

// The field being edited, if any.
std::shared_ptr<TextField> editingField();
// Each returns whether a field took the key.
bool insertText(const std::string& text);
bool deleteBackward();
bool returnKey();
// The field's whole text, replaced by what is typed, pasted or deleted next.
bool selectAll();
// Pasted text: a field holds one line, so line breaks and other control characters become spaces.
bool paste(const std::string& text);
// The text an input method is composing (none: it stopped).
bool setMarkedText(std::optional<std::string> text);
// Tab: the next field of the window in reading order (top to bottom, then left to right) that a
// person could tap now, after the last one round to the first; `backward` goes the other way.
// With no field being edited it starts at the first (or last) field of the key window.
bool tab(bool backward = false);

}  // namespace Keyboard
}  // namespace platform
