// A conversion writes its file beside the ZIP under the ZIP's name, and the
// nightly event deletes that name. A file of that name which the door did
// not make (a caller's upload that the sysop listed) must be neither
// overwritten nor put on the cleanup list.
#pragma once

#include <string_view>

// When ArchiveBase + extension exists and KILLARCS.BAT does not hold its
// DEL line, tells the caller in one line that the file is already in the
// area and returns true: the conversion must then do nothing. A file that
// is the door's own earlier conversion (its line is on the list) is left to
// be replaced.
bool RefuseForeignTarget(std::string_view extension);
