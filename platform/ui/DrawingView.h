#pragma once
// A view whose content is drawn by a function: the small marks (chevrons, glyphs) that need no
// class of their own.
#include <functional>

#include "platform/ui/View.h"

namespace platform {

class DrawingView : public View {
public:
    // `draw` gets the context and the view's bounds.
    using Drawing = std::function<void(cairo_t*, const Rect&)>;
    explicit DrawingView(Drawing draw, const Rect& frame = {});
    void drawContent(cairo_t* cr) const override;

private:
    Drawing draw_;
};

}  // namespace platform
