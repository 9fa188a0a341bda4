#pragma once
// A row of the device list: the device's icon, its name, its online state and an arrow.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class LHdeviceCell : public platform::TableViewCell {
public:
    LHdeviceCell(platform::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    std::shared_ptr<platform::ImageView> iconImage;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> onlineLabel;
    std::shared_ptr<platform::ImageView> jiantou;
};
