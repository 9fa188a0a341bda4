#pragma once
// The interface file "LHSmartModelVC", laid out in code: see LHSmartModelVCInterface.cpp.
namespace LHSmartModelVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHSmartModelVCInterface
