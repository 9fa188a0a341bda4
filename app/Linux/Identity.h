#pragma once
// How the program names itself to the platform: log lines, data root folder, archive tag and the
// TOLVANE_ environment variables.
#include "platform/ProgramIdentity.h"

platform::ProgramIdentity programIdentity();
