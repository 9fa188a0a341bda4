#pragma once
// The main control screen's interface file "LHMaincontrollerVC", laid out in code: the back button,
// the clock and the date, the city, the weather and the outdoor temperature, and the five entry
// buttons with their labels, each connected to its action.
namespace LHMaincontrollerVCInterface {

// Registers the file once per process.
void registerFile();

}  // namespace LHMaincontrollerVCInterface
