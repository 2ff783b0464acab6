// Archive names as the archivers take them on their command lines: a base
// name without an extension means the format's own ("GAMES" is GAMES.ZIP
// to a ZIP program, GAMES.ARC to an ARC one).
#pragma once

#include <string>
#include <string_view>

namespace archive {

// `dos_name` with "." and `extension` added when its last component has no
// extension; unchanged otherwise.
std::string WithDefaultExtension(const std::string& dos_name, std::string_view extension);

}  // namespace archive
