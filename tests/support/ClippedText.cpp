/*
 * Walks a laid-out view tree depth first and reports each shown label or text field whose text is
 * cut short or whose ink reaches past the rectangle it is shown in. `visit` carries down the part
 * of the root that is still visible, narrowing it at each view that clips to its bounds, and
 * appends its findings in visiting order. `where` and `points` turn each finding into readable
 * class names and numbers for `describe`.
 */
#include "tests/support/ClippedText.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <typeinfo>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace testsupport {
namespace {

using platform::Rect;
using platform::View;

// Ink this far past an edge is a rounding of the outlines, not a cut letter.
constexpr double kTolerance = 0.25;

std::string className(const View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the mangled name is used instead; std::free accepts the null pointer
    // that a failed demangle may leave.
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Drops the 10-character platform:: prefix, so platform::Label reads as Label.
    if (name.rfind("platform::", 0) == 0) name = name.substr(10);
    return name;
}

std::string where(const View& view) {
    std::string path = className(view);
    // Ancestors are appended nearest first, up to the top of the tree.
    for (auto v = view.superview(); v; v = v->superview()) path += " in " + className(*v);
    return path;
}

std::string points(double d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", d);
    return buffer;
}

// What of the ink lies past the edges of `rect`, or nothing when it all lies inside.
std::optional<std::string> pastTheEdges(const Rect& ink, const Rect& rect) {
    std::string problem;
    auto note = [&](double by, const char* edge) {
        // Overshoot at or under kTolerance is not reported, and neither is a negative difference,
        // which means the ink lies inside.
        if (by <= kTolerance) return;
        if (!problem.empty()) problem += ", ";
        problem += points(by) + " points past its " + edge + " edge";
    };
    // Each difference is positive when ink lies outside the edge. For example, an ink bottom at
    // 101.2 against an edge at 100 reads "1.2 points past its bottom edge".
    note(rect.minY() - ink.minY(), "top");
    note(ink.maxY() - rect.maxY(), "bottom");
    note(rect.minX() - ink.minX(), "left");
    note(ink.maxX() - rect.maxX(), "right");
    if (problem.empty()) return std::nullopt;
    return problem;
}

struct Drawn {
    std::string text;
    platform::TextLayout::Placement placement;
};

std::optional<Drawn> drawnText(const View& view) {
    if (auto label = dynamic_cast<const platform::Label*>(&view)) {
        // A label with no text, or with empty text, draws nothing to check.
        if (!label->text() || label->text()->empty()) return std::nullopt;
        return Drawn{*label->text(), label->textPlacement()};
    }
    if (auto field = dynamic_cast<const platform::TextField*>(&view)) {
        auto placement = field->textPlacement();
        std::string text = field->displayedText();
        // An empty field is checked by its placeholder. With neither text nor a placeholder, or
        // with no placement, the field is skipped.
        if (text.empty()) text = field->placeholder().value_or("");
        if (!placement || text.empty()) return std::nullopt;
        return Drawn{text, *placement};
    }
    return std::nullopt;
}

void visit(const std::shared_ptr<View>& root, const std::shared_ptr<View>& view, const Rect& visible,
           std::vector<ClippedText>& found) {
    // Hidden or fully transparent views are skipped together with all their subviews.
    if (view->isHidden() || view->alpha() <= 0) return;
    Rect frame = view->convertRectToView(view->bounds(), root.get());
    Rect shown = visible;
    if (view->clipsToBounds()) shown = shown.intersection(frame);
    // The check uses the area visible through the ancestors, not `shown`, so a view that clips to
    // its own bounds is still checked. A view wholly outside that area is not checked, though its
    // subviews still are.
    if (auto drawn = drawnText(*view); drawn && !frame.intersection(visible).isEmpty()) {
        std::optional<std::string> problem;
        // Shortened text is reported as such, without also measuring its edges.
        if (drawn->placement.shortened) {
            problem = "cut short";
        } else {
            problem = pastTheEdges(drawn->placement.ink, drawn->placement.shown);
        }
        if (problem) found.push_back({drawn->text, where(*view), frame, *problem});
    }
    // Once the visible area is empty no subview can show, so the walk stops here.
    if (shown.isEmpty()) return;
    for (const auto& sub : view->subviews()) visit(root, sub, shown, found);
}

}  // namespace

std::vector<ClippedText> findClippedText(const std::shared_ptr<View>& root) {
    std::vector<ClippedText> found;
    if (!root) return found;
    // Layout runs first so that frames and text placements are current before they are measured.
    root->layoutIfNeeded();
    // The walk starts with the root's bounds, in the root's own coordinates, as the visible area.
    visit(root, root, root->convertRectToView(root->bounds(), root.get()), found);
    return found;
}

std::string describe(const ClippedText& c) {
    // Each number is printed with one decimal place.
    return "\"" + c.text + "\" (" + c.where + ", at " + points(c.frame.minX()) + "," + points(c.frame.minY()) + " " +
           points(c.frame.width()) + "x" + points(c.frame.height()) + "): " + c.problem;
}

}  // namespace testsupport
