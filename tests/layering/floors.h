// The floors of the source tree and which floors each may include, read
// from the include lines of the files themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace layering {

// The floor a file or header belongs to, from its path below src/
// ("zip/programs/listing.h" is on "zip/programs", "door/door_state.h" on
// "door-shared", the part of the door its rooms may share).
std::string FloorOf(std::string_view path);

// Whether a file on `from` may include a header on `to`. False for a floor
// the table does not know.
bool MayInclude(const std::string& from, const std::string& to);

struct Violation {
  std::string where;  // "src/areas/file_area_listing.cc:3"
  std::string what;   // what the line does wrong
};

// The includes of `text` (the file `path` below src/) that run up a floor,
// cross between formats, or name a POSIX header outside src/dos.
std::vector<Violation> CheckFile(const std::string& path, std::string_view text);

}  // namespace layering
