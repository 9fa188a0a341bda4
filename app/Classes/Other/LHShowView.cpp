/*
 * Builds a fixed layout: a 60-point image centred horizontally at y 90, and under it a multi-line
 * label, inset 30 points from each side, holding a localised text.
 */
#include "app/Classes/Other/LHShowView.h"

#include <memory>

#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

LHShowView::LHShowView(const platform::Rect& frame) : platform::View(frame) {
    double w = frame.width();
    auto image = std::make_shared<platform::ImageView>(platform::Rect{w / 2 - 30, 90, 60, 60});
    image->setImage(platform::Image::imageNamed("find_heater.png"));
    addSubview(image);
    auto label = std::make_shared<platform::Label>(platform::Rect{30, image->frame().maxY() + 20, w - 60, 200});
    label->setNumberOfLines(0);
    label->setText(platform::LocalizedString("connecttodevice_body"));
    addSubview(label);
}
