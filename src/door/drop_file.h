// The drop file DORINFO1.DEF, written by the board before it starts the
// door: line 10 gives the display mode, line 11 the security level.
#pragma once

#include "services/io_errors.h"

void ReadDropFile();

// Reads the display mode and the security level into the door's state as
// ReadDropFile does, before the command line changes them. With `checks`
// (the sysop's set-up check) a failure is noted there, not a stop; false
// then.
bool ReadDropFileLines(StepChecks* checks);
