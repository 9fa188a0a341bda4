#pragma once
// The interface file "LHTimingVC", laid out in code: see LHTimingVCInterface.cpp.
namespace LHTimingVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHTimingVCInterface
