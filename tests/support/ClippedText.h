#pragma once
// A check for the pictures of screens: every shown label (buttons' titles and bars' titles are
// labels too) and every text field not being edited whose text does not fit where it is drawn:
// letters cut at an edge of their frame, or the text cut short (an ellipsis, lines left out).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace testsupport {

struct ClippedText {
    std::string text;
    // The view and its ancestors by class, nearest first: "Label in LHTabBarButton in LHTabBar".
    std::string where;
    // The view's frame in the coordinates of the root.
    platform::Rect frame;
    // What does not fit: "cut short", "1.2 points past its bottom edge", ...
    std::string problem;
};

// The clipped texts under `root`. Views that do not show (hidden, transparent, or wholly outside
// the root or a clipping ancestor) are not looked at.
std::vector<ClippedText> findClippedText(const std::shared_ptr<platform::View>& root);
// One line for a person: the text, where it is, its frame and what does not fit.
std::string describe(const ClippedText& clipped);

}  // namespace testsupport
