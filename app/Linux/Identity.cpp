/*
 * Names the program to the platform with four fixed strings.
 */
#include "app/Linux/Identity.h"

platform::ProgramIdentity programIdentity() {
    return {"TolvaneAirCleaner", "TolvaneAirCleaner", "TolvaneKeyedArchive", "TOLVANE"};
}
