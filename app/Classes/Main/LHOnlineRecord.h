#pragma once
// The newest online word ("S-1" event) heard for each device, whichever screen heard it, with the
// order it came in. The device list keeps a reply it asked for before a later event from undoing
// that event, and shows the remembered words again when it reappears; the current-device record
// follows every word for its device, so that the list's rows and the record never disagree.
// Main thread only.
#include <map>
#include <optional>
#include <string>

namespace LHOnlineRecord {

// Remembers the word and, for the open device, sets LHDeviceStatus.isOnlind.
void record(const std::string& deviceID, bool online);
// How many words have been heard: a moment to compare later words against.
unsigned long now();
// The newest word for the device heard after `since`; none when there is none.
std::optional<bool> heardSince(const std::string& deviceID, unsigned long since);
// The newest word for the device, whenever heard.
std::optional<bool> latest(const std::string& deviceID);
// Forgets everything (a new process starts empty).
void clear();

}  // namespace LHOnlineRecord
