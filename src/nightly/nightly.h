// The board's nightly event: each door directory's KILLARCS.BAT carried out
// and cut down to what could not be done, safely while doors are running.
//
// For each start directory the event takes the drive's work lock (so that
// no conversion is half-way: a door holds it from writing its line to
// recording its file), removes a stale work directory it finds then, and
// takes the lock of KILLARCS.BAT that a door takes for its appends (so that
// no line is added while the list is carried out, and none is lost when it
// is rewritten). A door takes them in the same order, so the event cannot
// deadlock with one.
//
// Each DEL line is carried out by the event itself: the file it names (the
// name matched as DOS matches it, without regard to case) is deleted only
// while it is the file the door recorded when it made it, so that an upload
// that replaced the product stays. A line it could not carry out (a drive
// it cannot resolve, a file it could not delete) stays in the list for the
// next night; a line naming a file already gone, one not the door's, or one
// listed again goes.
#pragma once

#include <string>
#include <vector>

namespace nightly {

// Cleans each directory (the current one when `directories` is empty) and
// logs on standard output what each line did. Returns 0, or 1 when a
// directory could not be cleaned or a line stays for the next night.
int RunNightlyEvent(const std::vector<std::string>& directories);

}  // namespace nightly
