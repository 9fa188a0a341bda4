#pragma once
// Turns any view into a diagnostics trigger: a double tap shows the phone's, the program's and the
// SDK's identity in an alert. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace VLAppInfo {

// Adds the double-tap recogniser and lets the view take touches.
void showAppInfo(const std::shared_ptr<platform::View>& view);
// The alert: no title, appInfo() as message, one button "关闭".
void doubleTap(const std::shared_ptr<platform::View>& view);
// One "label : value\n" line per row.
std::string appInfo();

}  // namespace VLAppInfo
