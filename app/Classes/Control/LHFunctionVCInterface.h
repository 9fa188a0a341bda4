#pragma once
// The interface file "LHFunctionVC", laid out in code: see LHFunctionVCInterface.cpp.
namespace LHFunctionVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHFunctionVCInterface
