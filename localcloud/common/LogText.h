#pragma once
// Bytes from the network as one log line: quotes, backslashes and control bytes become \xNN, and
// what goes beyond `limit` bytes is cut off with "..." (a peer must not fill the log), never in the
// middle of a character. Every value from outside that a stand-in logs goes through it, so that
// no peer can start a line of its own in the log.
#include <string>
#include <string_view>

namespace localcloud {

inline constexpr std::size_t kLogTextLimit = 200;

std::string logText(std::string_view bytes, std::size_t limit = kLogTextLimit);

}  // namespace localcloud
