// The ARC archive's layout, which PAK shares. Each member is a 29-byte
// header and its data; the archive ends with the two bytes 0x1A 0x00.
// Numbers are little-endian.
//
//   offset size
//   0      1    0x1A, the mark every header starts with
//   1      1    the method (0 marks the end of the archive)
//   2      13   the name, 8.3, ended by a zero byte, zeros after it
//   15     4    the length of the member's data as stored
//   19     2    DOS date
//   21     2    DOS time
//   23     2    CRC-16 of the original bytes
//   25     4    the original length
#pragma once

#include <cstddef>
#include <cstdint>

namespace arc {

constexpr uint8_t kMark = 0x1A;
constexpr size_t kHeaderSize = 29;
constexpr size_t kNameField = 13;

enum Method : uint8_t {
  kEnd = 0,
  kStored = 2,
  kPacked = 3,      // runs of a byte as byte, 0x90, count
  kSqueezed = 4,    // packed, then Huffman coded
  kCrunched = 8,    // packed, then LZW of 9 to 12 bits with table resets
  kSquashed = 9,    // LZW of 9 to 13 bits, not packed first
  kCrushed = 10,    // packed, then LZW of up to 13 bits whose strings are replaced by use
  kDistilled = 11,  // LZ77 in an 8 KB window, Huffman coded
};

// Methods 10 and 11 are PAK's own; every ARC reader takes 2, 3, 4 and 8.
constexpr int kMethodSlots = 12;

// The run-length escape of the packed form: 0x90 N repeats the byte
// before it until N bytes stand; 0x90 0x00 is the byte 0x90 itself.
constexpr uint8_t kRunMark = 0x90;

// LZW as crunched and squashed data use it: codes 0-255 are bytes, 256
// empties the table, new strings take 257 and up. Crunched data starts
// with one byte giving its widest code (12).
constexpr uint32_t kClearCode = 256;
constexpr uint32_t kFirstFreeCode = 257;
constexpr int kFirstCodeBits = 9;
constexpr int kCrunchBits = 12;
constexpr int kSquashBits = 13;

// The listing's name of a method.
const char* MethodName(uint8_t method);

}  // namespace arc
