/*
 * Builds its output on PrintTo, which measures a zero-terminated string and passes it to DosWrite
 * in one call.
 */
#include "sfx/stub/text.h"

#include "sfx/stub/dos.h"

namespace sfx {

namespace {
uint16_t Length(const char* s) {
  uint16_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}
}  // namespace

void PrintTo(int handle, const char* s) { DosWrite(handle, s, Length(s)); }
void Print(const char* s) { PrintTo(kStdout, s); }
void NewLine() { Print("\r\n"); }

void PrintLine(const char* s) {
  Print(s);
  NewLine();
}

void PrintNumber(uint32_t n) {
  // Ten digits for 4294967295 and the terminating zero; filled from the end, since the lowest
  // digit comes out first.
  char digits[11];
  char* p = digits + sizeof digits;
  *--p = 0;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Print(p);
}

void PrintShown(const char* s) {
  char shown[64];
  uint16_t n = 0;
  for (; *s != 0; ++s) {
    shown[n++] = static_cast<unsigned char>(*s) < 32 || *s == 127 ? '?' : *s;
    // Prints at 63 characters so that the terminator still fits.
    if (n == sizeof shown - 1) {
      shown[n] = 0;
      Print(shown);
      n = 0;
    }
  }
  shown[n] = 0;
  Print(shown);
}

}  // namespace sfx
