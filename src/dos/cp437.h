// Code page 437, the character set of a DOS caller's screen and of DOS
// file names: the Unicode character each byte stands for, and the UTF-8 a
// caller's modern terminal needs for it.
#pragma once

#include <cstdint>

namespace dos {

// The Unicode character of a CP437 byte. Bytes below 0x80 are ASCII and
// stand for themselves (the control characters too, as a caller's terminal
// takes them).
uint16_t Cp437Unicode(uint8_t byte);

// The UTF-8 bytes of a CP437 byte in `out` (room for 3); returns how many.
int Cp437ToUtf8(uint8_t byte, uint8_t* out);

}  // namespace dos
