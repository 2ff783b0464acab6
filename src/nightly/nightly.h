// The board's nightly event: each door directory's KILLARCS.BAT run through
// the interpreter and emptied, safely while doors are running.
//
// For each start directory the event takes the drive's work lock (so that
// no conversion is half-way, its file written but not yet whole) and then
// the lock of KILLARCS.BAT that a door takes for its appends (so that no
// line is added while the list runs and none is lost when it is emptied).
// A door never holds both at once, so the event cannot deadlock with one.
#pragma once

#include <string>
#include <vector>

namespace nightly {

// Runs the cleanup in each directory (the current one when `directories`
// is empty) and logs on standard output what was deleted. The interpreter
// is the board's C:\COMMAND.COM, or `fallback_interpreter` when the board
// has none. Returns 0, or 1 when a directory could not be cleaned.
int RunNightlyEvent(const std::vector<std::string>& directories,
                    const std::string& fallback_interpreter);

}  // namespace nightly
