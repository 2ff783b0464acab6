// quarlo --check: what the sysop runs in the door's directory, with the
// board's environment, before callers do. It reads the board's files as the
// door reads them and says, one line a finding, what would stop the door or
// keep callers from an area.
#pragma once

namespace dos {
class PosixPlatform;
}

// Prints the findings on standard output ("ok", "warning" or "problem", then
// the finding); returns the exit status: 1 when a problem would stop the
// door, else 0.
int RunSetUpCheck(dos::PosixPlatform& platform);
