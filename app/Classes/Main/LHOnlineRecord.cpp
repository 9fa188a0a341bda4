/*
 * Keeps one process-wide map from device ID to that device's newest online word, stamped with a
 * running counter. A caller takes now() as a mark and can later ask heardSince whether a newer
 * word has arrived. record also copies the word into LHDeviceStatus when the device is the open
 * one.
 */
#include "app/Classes/Main/LHOnlineRecord.h"

#include "app/Classes/Main/LHDeviceStatus.h"

namespace LHOnlineRecord {
namespace {

struct Word {
    bool online;
    unsigned long order;
};

struct Words {
    std::map<std::string, Word> byDevice;
    unsigned long count = 0;
};

Words& words() {
    static Words w;
    return w;
}

}  // namespace

void record(const std::string& deviceID, bool online) {
    auto& w = words();
    // The counter is pre-incremented, so the first word gets order 1. A later word for the same
    // device overwrites the earlier one.
    w.byDevice[deviceID] = {online, ++w.count};
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (status->deviceID == deviceID) status->isOnlind = online;
}

unsigned long now() { return words().count; }

std::optional<bool> heardSince(const std::string& deviceID, unsigned long since) {
    auto& w = words();
    auto it = w.byDevice.find(deviceID);
    // A word stamped at or before the mark counts as not heard. For example, with the mark now() =
    // 3, the next record gets order 4 and is returned.
    if (it == w.byDevice.end() || it->second.order <= since) return std::nullopt;
    return it->second.online;
}

std::optional<bool> latest(const std::string& deviceID) { return heardSince(deviceID, 0); }

// This resets the counter to 0 as well as emptying the map.
void clear() { words() = {}; }

}  // namespace LHOnlineRecord
