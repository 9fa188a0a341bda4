#pragma once
// The remote half of the SDK log: lines sent to the platform and the switch that allows it. Both
// are requests of the signed pipeline, so they sit above it, apart from the console log below.
#include <functional>
#include <string>

namespace VLLog {

// Logs the text as it stands (never as a format) and sends it when the remote switch is on.
void saveLog(const std::string& text);
// Asks the platform whether remote logging is wanted and sets the remote switch from the answer.
void getLogSwitch(std::function<void(bool)> block);

}  // namespace VLLog
