#pragma once
// The screens' left bar item: an icon button, a white separator and a title beside it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarButtonItem.h"

namespace LH {

// `action` runs on a tap while `target` lives. The highlighted icon is not shown.
std::shared_ptr<platform::BarButtonItem> itemWithIcon(const std::string& icon,
                                                      const std::optional<std::string>& highlightedIcon,
                                                      std::weak_ptr<void> target, std::function<void()> action,
                                                      const std::string& title);

}  // namespace LH
