#pragma once
// The LAN provisioning screen's interface file "LHConfigVC", laid out in code: the tips line, the
// round progress view with its percentage in the middle, and a cancel button connected to cancel.
namespace LHConfigVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHConfigVCInterface
