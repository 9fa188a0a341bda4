#pragma once
// The SDK's entry points for the host application: crash reporting and the company identifier.
#include <optional>
#include <string>

namespace VelmoraSDK {

std::string getCompanyID();
// Installs crash reporting with the collector's report address for `key` and sends the reports
// stored by earlier runs. An empty key only logs "initBugHd error !".
void initBugHD(const std::optional<std::string>& key);

}  // namespace VelmoraSDK
