#pragma once
// The badge over a tab button: a small, untouchable button on the "main_badge" picture showing a
// count; hidden while there is no count or it reads 0.
#include <optional>
#include <string>

#include "platform/ui/Button.h"

class LHBadgeButton : public platform::Button {
public:
    LHBadgeButton();

    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> badgeValue);

private:
    std::optional<std::string> badgeValue_;
};
