// Names in code page 437, the only character set a DOS caller's screen
// and a DOS file system know. ZIP names are CP437 bytes unless the member's
// flag bit 11 says UTF-8; those are converted, and characters CP437 lacks
// become "?".
#pragma once

#include <string>
#include <string_view>

namespace archive {

// Converts UTF-8 text to CP437 bytes. ASCII passes unchanged; a malformed
// sequence or a character CP437 lacks becomes one "?".
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace archive
