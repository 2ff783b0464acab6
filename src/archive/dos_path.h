// DOS paths given to the archivers on their command lines, mapped to host
// paths through the board's drive map (the same map the door and the
// interpreter use), from the current directory the program was started in.
#pragma once

#include <string>

namespace archive {

// Sets *host to where `dos_path` lies. Returns 0, or a DOS error number
// (3 for a missing directory on the way, 15 for an unmapped drive); for a
// set-up problem (no drive holds the current directory, a bad drive
// variable) also a sentence in *error.
int MapDosPath(const std::string& dos_path, std::string* host, std::string* error);

}  // namespace archive
