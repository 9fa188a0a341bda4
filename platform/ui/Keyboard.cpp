/*
 * Routes keyboard input to the first responder when it is a TextField. Each entry point fetches it
 * through editingField, calls the field's own editing method and returns whether a field was
 * there. Only tab looks further, collecting the window's reachable fields in reading order and
 * moving first responder among them.
 */
#include "platform/ui/Keyboard.h"

#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform::Keyboard {
namespace {

bool shown(const View& view) {
    // Walks up to the root. Any ancestor that is hidden, has alpha of 0.01 or less, or ignores
    // interaction makes the field untappable.
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() <= 0.01 || !v->isUserInteractionEnabled()) return false;
    }
    return true;
}

void collectFields(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<TextField>>& out) {
    // A hidden view's whole subtree is skipped.
    if (view->isHidden()) return;
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) out.push_back(field);
    for (const auto& sub : view->subviews()) collectFields(sub, out);
}

// The fields a tap could reach now: shown, able to edit, and not covered by anything at their centre
// (an alert or a presented screen above them).
std::vector<std::shared_ptr<TextField>> reachableFields(const std::shared_ptr<Window>& window) {
    std::vector<std::shared_ptr<TextField>> fields, out;
    // Laying out first makes frames and hit testing reflect pending changes.
    window->layoutIfNeeded();
    collectFields(window, fields);
    for (auto& f : fields) {
        if (!f->canBecomeFirstResponder() || !shown(*f)) continue;
        Rect b = f->bounds();
        // The field counts only if a hit test at its centre, in window coordinates, lands on it or
        // a view inside it.
        auto hit = window->hitTest(f->convertPointToView({b.midX(), b.midY()}, nullptr));
        if (hit && (hit == f || hit->isDescendantOfView(*f))) out.push_back(f);
    }
    auto origin = [](const std::shared_ptr<TextField>& f) { return f->convertPointToView({0, 0}, nullptr); };
    // Sorted by window position, top first, then left. The stable sort keeps tree order for fields
    // at the same origin.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        Point pa = origin(a), pb = origin(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    return out;
}

std::string oneLine(const std::string& text) {
    std::string out = text;
    for (auto& c : out) {
        auto u = static_cast<unsigned char>(c);
        // Tabs, line breaks, other C0 controls and DEL become spaces. Bytes of 0x80 and above are
        // untouched, so UTF-8 text survives.
        if (u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

}  // namespace

std::shared_ptr<TextField> editingField() {
    return std::dynamic_pointer_cast<TextField>(View::currentFirstResponder());
}

bool insertText(const std::string& text) {
    auto field = editingField();
    if (!field) return false;
    // Any composition in progress is dropped before the typed text goes in.
    field->setMarkedText(std::nullopt);
    field->insertText(text);
    return true;
}

bool deleteBackward() {
    auto field = editingField();
    if (!field) return false;
    field->deleteBackward();
    return true;
}

bool selectAll() {
    auto field = editingField();
    if (!field) return false;
    field->selectAll();
    return true;
}

bool returnKey() {
    auto field = editingField();
    if (!field) return false;
    field->returnKey();
    return true;
}

bool paste(const std::string& text) { return insertText(oneLine(text)); }

bool setMarkedText(std::optional<std::string> text) {
    auto field = editingField();
    if (!field) return false;
    field->setMarkedText(std::move(text));
    return true;
}

bool tab(bool backward) {
    auto current = editingField();
    auto window = current ? current->window() : Application::shared()->keyWindow();
    if (!window) return false;
    auto fields = reachableFields(window);
    if (fields.empty()) return false;
    auto at = std::find(fields.begin(), fields.end(), current);
    long n = static_cast<long>(fields.size());
    // With no current field in the list, this starts at the first (or last) field; otherwise at
    // the next (or previous) one, wrapping. For example, with 3 fields, forward from index 2 gives
    // (2 + 1) % 3 = 0, and backward from 0 gives (0 + 2) % 3 = 2.
    long index = at == fields.end() ? (backward ? n - 1 : 0) : ((at - fields.begin()) + (backward ? n - 1 : 1)) % n;
    // A field whose delegate refuses to begin editing is passed over.
    for (long tried = 0; tried < n; ++tried) {
        // Adding n * n keeps the sum non-negative before %, since tried stays below n.
        auto& next = fields[static_cast<size_t>((index + (backward ? -tried : tried) + n * n) % n)];
        // Coming round to the current field means no other accepted. It stays the editing field
        // and the key counts as handled.
        if (next == current) return true;
        if (next->becomeFirstResponder()) return true;
    }
    return false;
}

}  // namespace platform::Keyboard
