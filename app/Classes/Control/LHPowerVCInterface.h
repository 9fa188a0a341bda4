#pragma once
// The interface file "LHPowerVC", laid out in code: see LHPowerVCInterface.cpp.
namespace LHPowerVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHPowerVCInterface
