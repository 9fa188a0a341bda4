#pragma once
// A circular progress ring over a background ring, with a large centred label: the SDK's view for
// the progress of a device binding. The host's interface file creates it and styles it; setRatio()
// moves the ring. Main thread only.
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class VLCircleProgress : public platform::View {
public:
    static constexpr double kStartAngle = -1.5707963267948966;  // 12 o'clock
    static constexpr double kEndAngle = 4.71238898038469;       // a full turn later

    explicit VLCircleProgress(const platform::Rect& frame = {});

    double backLineWidth = 6.0;
    double progressLineWidth = 6.0;
    platform::Color backLineColor = platform::Color::lightGrayColor();
    platform::Color progressLineColor = platform::Color::blueColor();
    double startAngle = kStartAngle;
    double endAngle = kEndAngle;
    // System font 60, blue, centred.
    std::shared_ptr<platform::Label> textLabel;

    void setBackLineWidth(double w) { backLineWidth = w; }
    void setProgressLineWidth(double w) { progressLineWidth = w; }
    void setBackLineColor(const platform::Color& c) { backLineColor = c; }
    void setProgressLineColor(const platform::Color& c) { progressLineColor = c; }
    // Kept within 0 and 1.
    void setRatio(double ratio);
    double ratio() const { return ratio_; }
    // (the smaller side of the frame - the wider line) / 2: both rings lie inside the view.
    double radius() const;

    void layoutSubviews() override;
    void drawContent(cairo_t* cr) const override;

private:
    void setup();
    double ratio_ = 0.0;
};
