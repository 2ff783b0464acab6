// The drop file DORINFO1.DEF, written by the board before it starts the
// door: line 10 gives the display mode, line 11 the security level.
#pragma once

void ReadDropFile();
