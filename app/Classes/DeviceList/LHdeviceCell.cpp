/*
 * Builds the cell's four subviews at fixed frames and adds them to its content view. The title
 * starts 10 points right of the 60-point icon (x = 15 + 60 + 10 = 85), and the online label sits
 * directly below the title with the same x and width.
 */
#include "app/Classes/DeviceList/LHdeviceCell.h"

#include "platform/ui/Screen.h"

LHdeviceCell::LHdeviceCell(platform::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
    iconImage = std::make_shared<platform::ImageView>(platform::Rect{15, 10, 60, 60});
    auto icon = iconImage->frame();
    titleLabel = std::make_shared<platform::Label>(platform::Rect{icon.maxX() + 10, 15, 250, 25});
    auto title = titleLabel->frame();
    onlineLabel = std::make_shared<platform::Label>(platform::Rect{title.minX(), title.maxY(), title.width(), 25});
    // The arrow is placed from the main screen's width, not the cell's, so it sits 40 points in
    // from the screen's right edge.
    double width = platform::Screen::mainScreen().bounds().width();
    jiantou = std::make_shared<platform::ImageView>(platform::Rect{width - 40, 30, 10, 20});
    jiantou->setImage(platform::Image::imageNamed("线条01.png"));
    for (const auto& v :
         std::initializer_list<std::shared_ptr<platform::View>>{iconImage, titleLabel, onlineLabel, jiantou}) {
        contentView()->addSubview(v);
    }
}
