#pragma once
// What a person is told of a cloud request that failed, where a screen has no text of its own for
// the code: which part failed (the network, the way to the cloud, the cloud's answer, its message
// service, the device) in words, with the cloud's code where the cloud gave one. Main thread only.
#include <optional>
#include <string>

#include "platform/Error.h"

namespace LHErrorText {

// No network, the cloud unreachable, no answer in time, a missing value (40001), or the cloud's
// refusal with its code.
std::string describe(const platform::Error& error);
// The same for a control a person gave: the command not sent (the way to the cloud), perhaps not
// delivered (no answer in time), not passed on (the cloud's message service), the device offline,
// or refused with the cloud's code.
std::string describeControl(const platform::Error& error);
// `text` (what failed) with the reason on a line of its own, when there is one.
std::string failedBecause(const std::string& text, const std::optional<platform::Error>& why);
// `text` (what a control failed to do) with the part that failed (describeControl) on a line of its
// own.
std::string controlFailedBecause(const std::string& text, const platform::Error& why);

}  // namespace LHErrorText
