#pragma once
// What the five control tabs share in their interface files: a band across the top with the tab's
// title and a back button, and the way back, which leaves the whole control area for the main
// control screen.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace LHControlHeader {

// The band's height: the status bar and a bar's height.
inline constexpr double kHeight = 64;
// The tab bar's height along the bottom.
inline constexpr double kTabBarHeight = 49;

// Adds the band to `view`; the back button runs `back`.
std::shared_ptr<platform::Button> add(const std::shared_ptr<platform::View>& view, const std::string& title,
                                      platform::Control::Action back, const std::weak_ptr<void>& target);

// Pops the tab bar controller holding `screen` off the navigation stack.
void leave(const platform::ViewController& screen);

}  // namespace LHControlHeader
