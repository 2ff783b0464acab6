// A conversion writes its file beside the ZIP under the ZIP's name, and the
// nightly event deletes that name. A file of that name which the door did
// not make (a caller's upload that the sysop listed) must be neither
// overwritten nor put on the cleanup list.
#pragma once

#include <string_view>

// When ArchiveBase + extension exists and is not the door's own, tells the
// caller that the file is already in the area, waits for Enter, and returns
// true: the conversion must then do nothing. A file is the door's own
// earlier conversion when KILLARCS.BAT holds its DEL line and it is still
// the file the door recorded when it made it (made_files.h); such a file is
// left to be replaced.
bool RefuseForeignTarget(std::string_view extension);
