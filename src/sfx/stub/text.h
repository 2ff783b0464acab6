// Writing text to standard output (or another handle) with DOS line ends.
#pragma once

#include <stdint.h>

namespace sfx {

void Print(const char* s);
void PrintTo(int handle, const char* s);
void PrintNumber(uint32_t n);
void PrintLine(const char* s);  // s, then CR LF
void NewLine();
// Bytes of a name as they are, but control characters as '?'.
void PrintShown(const char* s);

}  // namespace sfx
