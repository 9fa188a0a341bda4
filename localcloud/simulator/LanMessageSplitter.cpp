/*
 * Buffers the phone's bytes and cuts them at line ends or at the next device prefix, keeping an
 * unfinished tail for the next call.
 */
#include "localcloud/simulator/LanMessageSplitter.h"

#include "localcloud/common/DevicePath.h"

namespace localcloud {

LanMessageSplitter::LanMessageSplitter(std::string deviceId) : start_("/" + deviceId + "/") {}

bool LanMessageSplitter::isHeartbeat(std::string_view message) const {
    auto path = DevicePath::parse(message);
    return path && "/" + path->deviceId + "/" == start_ && path->sensor == "POLL" && path->data == "1" &&
           message.back() == '1';
}

std::vector<std::string> LanMessageSplitter::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::vector<std::string> messages;
    std::size_t begin = 0;
    while (begin < pending_.size()) {
        std::size_t lineEnd = pending_.find('\n', begin);
        // Searching from begin + 1 keeps the prefix at begin from ending its own message. For
        // "/d1/S01/1/3\n/d1/SPOLL/1/1", the first message ends at the line end, and the rest stays
        // pending until the heartbeat check below.
        std::size_t nextStart = pending_.find(start_, begin + 1);
        std::size_t end = std::min(lineEnd, nextStart);
        if (end == std::string::npos) break;
        if (end > begin) messages.push_back(pending_.substr(begin, end - begin));
        begin = end == lineEnd ? end + 1 : end;
    }
    pending_.erase(0, begin);
    if (!pending_.empty() && isHeartbeat(pending_)) {
        messages.push_back(pending_);
        pending_.clear();
    }
    if (pending_.size() > kMaxPending) pending_.clear();
    return messages;
}

}  // namespace localcloud
