#pragma once
// The provisioning screen's interface file "LHConfigDeviceVC", laid out in code: a heading, the
// SDK's progress ring, the status line and a cancel control connected to cancel.
namespace LHConfigDeviceVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHConfigDeviceVCInterface
