#pragma once
// Key-frame animations of a view's layer (CAKeyframeAnimation): a key path, its values in order, a
// duration and what happens at the end. Views record them under a key (View::addAnimation); the
// transitions of this platform end at once, so what an animation leaves on the screen is its end.
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

// What the layer shows outside the animation's active time (kCAFillMode...).
enum class FillMode { Removed, Forwards, Backwards, Both };

struct KeyframeAnimation {
    // Only "transform" animations are drawn; others are recorded for whoever reads them.
    std::string keyPath = "transform";
    std::vector<ScaleTransform> values;
    double duration = 0.25;
    bool autoreverses = false;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    // When it was added, on the process clock (set by the view).
    double beginTime = 0;

    // The frame the animation ends on.
    ScaleTransform lastFrame() const {
        if (values.empty()) return {};
        return autoreverses ? values.front() : values.back();
    }
    // Whether its last frame stays on the layer after the end.
    bool keepsLastFrame() const {
        return !removedOnCompletion && (fillMode == FillMode::Forwards || fillMode == FillMode::Both);
    }
    // Whether the layer has dropped it by `now`.
    bool hasEnded(double now) const {
        return removedOnCompletion && now >= beginTime + duration * (autoreverses ? 2 : 1);
    }
};

}  // namespace platform
