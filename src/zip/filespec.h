// The member filespecs of PKUNZIP: DOS wildcards matched against member
// names, letters without regard to case.
//
// A filespec and a name are compared in their last path component, split at
// the last dot into a base and an extension; a filespec that names directories
// too ("DOCS\*.TXT", "\" or "/" alike) must also match the member's
// directories, component by component. In each field "*" matches any run
// of characters and "?" one character, or none at the end of the field, as
// DOS pads its fields. A filespec without a dot matches names without an
// extension ("README" is README, not README.TXT), except that one whose
// base holds a wildcard matches any extension, so that "*" and "TEST*"
// mean what a caller typing them means.
#pragma once

#include <string_view>

namespace zip {

bool MatchesFilespec(std::string_view pattern, std::string_view member_name);

}  // namespace zip
