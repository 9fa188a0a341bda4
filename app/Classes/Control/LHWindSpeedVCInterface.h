#pragma once
// The interface file "LHWindSpeedVC", laid out in code: see LHWindSpeedVCInterface.cpp.
namespace LHWindSpeedVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHWindSpeedVCInterface
