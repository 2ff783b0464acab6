// The member filespecs of PKUNZIP: DOS wildcards (dos/wildcard.h) matched
// against member names, which unlike DOS names carry directories.
//
// A filespec and a name are compared in their last path component, split at
// the last dot into a base and an extension; a filespec that names directories
// too ("DOCS\*.TXT", "\" or "/" alike) must also match the member's
// directories, component by component, each as a single field. A filespec
// without a dot matches names without an extension ("README" is README, not
// README.TXT), except that one with a wildcard matches any extension, so
// that "*" and "TEST*" mean what a caller typing them means.
#pragma once

#include <string_view>

namespace zip {

bool MatchesFilespec(std::string_view pattern, std::string_view member_name);

}  // namespace zip
