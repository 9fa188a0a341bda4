#pragma once
// Cuts what the phone writes on the LAN link into messages. Command lines end with "\n"; the
// heartbeat "/<id>/SPOLL/<type>/1" has no line end, so a message also ends where the next one
// for this device ("/<id>/") begins, and a heartbeat waiting at the end is taken at once.
#include <string>
#include <string_view>
#include <vector>

namespace localcloud {

class LanMessageSplitter {
public:
    static constexpr std::size_t kMaxPending = 4096;

    explicit LanMessageSplitter(std::string deviceId);

    // The complete messages in what has arrived so far, without line ends. An unfinished piece
    // waits for the next bytes; one longer than kMaxPending is dropped.
    std::vector<std::string> feed(std::string_view bytes);

private:
    bool isHeartbeat(std::string_view message) const;

    std::string start_;  // "/<id>/"
    std::string pending_;
};

}  // namespace localcloud
