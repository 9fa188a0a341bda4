#pragma once
// What the program knows about the air cleaner it controls: one record for the process, filled when
// a device is opened from the list, rewritten from the device's pushed status, read by every
// control screen before it sends a command. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LHDeviceStatus {
public:
    static const std::shared_ptr<LHDeviceStatus>& sharedDeviceStatus();

    // The open device's cloud ID; none until a device is opened, and again after any delete on
    // the list.
    std::optional<std::string> deviceID;
    bool isOnlind = false;
    bool isOn = false;
    bool isSmartMode = false;
    // Fan level 0.
    bool isSleepMode = false;
    // The device model's type text ("1", "3", ...).
    std::optional<std::string> typeID;
    // The last status field list of the open device.
    std::vector<std::string> s00Array;
    // When that list was heard as a status record (process clock), so that a screen drawing it
    // later knows how old its seconds-left field is; none while the list is the cloud record's,
    // taken when the device was opened.
    std::optional<double> s00HeardAt;

    LHDeviceStatus() = default;
    LHDeviceStatus(const LHDeviceStatus&) = delete;
    LHDeviceStatus& operator=(const LHDeviceStatus&) = delete;
};
