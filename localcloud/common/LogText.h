#pragma once
// Bytes from the network as one log line: quotes, backslashes and control bytes become \xNN.
#include <string>
#include <string_view>

namespace localcloud {

std::string logText(std::string_view bytes);

}  // namespace localcloud
