/*
 * Keeps three records in step: admitted_ maps each live device connection to its device, current_
 * maps each device to its newest connection, and online_ holds the devices that said online on
 * that one.
 */
#include "localcloud/plugin/DevicePresence.h"

namespace localcloud {

void DevicePresence::admitted(const std::string& deviceId, Connection connection) {
    admitted_[connection] = deviceId;
    current_[deviceId] = connection;
}

bool DevicePresence::said(const std::string& deviceId, Connection connection, bool online) {
    auto current = current_.find(deviceId);
    if (current == current_.end() || current->second != connection) return false;
    return online ? online_.insert(deviceId).second : online_.erase(deviceId) != 0;
}

DevicePresence::Departure DevicePresence::disconnected(Connection connection) {
    auto found = admitted_.find(connection);
    if (found == admitted_.end()) return {};
    Departure departure{Ending::TakenOver, found->second, online(found->second)};
    admitted_.erase(found);
    auto current = current_.find(departure.deviceId);
    // A taken-over connection leaves current_ and online_ to its successor.
    if (current == current_.end() || current->second != connection) return departure;
    current_.erase(current);
    departure.ending = Ending::Left;
    departure.wasOnline = online_.erase(departure.deviceId) != 0;
    return departure;
}

}  // namespace localcloud
