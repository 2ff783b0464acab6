// The numbers of the LZH format as we write it: the -lh5- stream (LHA 2.x
// static Huffman blocks over an 8 KB window) and the level-1 member header.
// docs/formats/lzh.md describes the layout these name.
#pragma once

#include <cstdint>

namespace lzh {

// --- the -lh5- stream ----------------------------------------------------------

inline constexpr int kWindowBits = 13;
inline constexpr int kWindowSize = 1 << kWindowBits;  // farthest distance back
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;

// Literal bytes 0-255, then one symbol per match length (3 -> 256 ...).
inline constexpr int kLiteralLengthSymbols = 256 + kMaxMatch - kMinMatch + 1;  // 510
inline constexpr int kFirstLengthSymbol = 256;
// Distance classes: class 0 is distance 1; class c > 0 covers distances
// whose (distance - 1) has c significant bits, c - 1 of them sent plainly.
inline constexpr int kDistanceSymbols = kWindowBits + 1;  // 14
// The code that sends the literal/length code lengths: 0 = one unused
// symbol, 1 = a run of 3-18 unused, 2 = a run of 20 and more, 3-18 = a
// length of 1-16.
inline constexpr int kLengthCodeSymbols = 19;
inline constexpr int kShortZeroRun = 1;
inline constexpr int kLongZeroRun = 2;
inline constexpr int kFirstLengthInCode = 3;

// Widths of the symbol counts at the head of each table.
inline constexpr int kLengthCodeCountBits = 5;
inline constexpr int kLiteralLengthCountBits = 9;
inline constexpr int kDistanceCountBits = 4;

inline constexpr int kMaxCodeLength = 16;
// A code length up to 6 takes 3 bits; longer ones are 7 (binary 111)
// followed by one 1 bit per further step and a closing 0.
inline constexpr int kLongestShortLength = 6;
// After the third length of the length code, 2 bits tell how many of the
// next three lengths are zero (and so are left out).
inline constexpr int kLengthCodeSkipAfter = 3;

// Each block starts with its symbol count in 16 bits.
inline constexpr int kBlockSizeBits = 16;
inline constexpr int kMaxBlockSymbols = 0xFFFF;

// --- the level-1 header ----------------------------------------------------------

inline constexpr char kMethodStored[] = "-lh0-";
inline constexpr char kMethodLh5[] = "-lh5-";
inline constexpr int kMethodLength = 5;

// Offsets within the base header.
inline constexpr int kOffHeaderSize = 0;     // 1 byte: bytes from kOffMethod to the end
inline constexpr int kOffChecksum = 1;       // 1 byte: sum of those bytes, modulo 256
inline constexpr int kOffMethod = 2;         // 5 bytes
inline constexpr int kOffPackedSize = 7;     // 4 bytes: data plus extended headers
inline constexpr int kOffOriginalSize = 11;  // 4 bytes
inline constexpr int kOffDosTime = 15;       // 2 bytes, then the DOS date in 2 bytes
inline constexpr int kOffDosDate = 17;
inline constexpr int kOffAttribute = 19;   // 1 byte
inline constexpr int kOffLevel = 20;       // 1 byte
inline constexpr int kOffNameLength = 21;  // 1 byte, then the name
inline constexpr int kOffName = 22;
// After the name: CRC-16 of the file (2), OS (1), first extended header's size (2).
inline constexpr int kBytesAfterName = 5;
inline constexpr int kFixedHeaderBytes = kOffName + kBytesAfterName;  // 27

inline constexpr uint8_t kLevel1 = 1;
inline constexpr uint8_t kAttributeLevel1 = 0x20;  // what LHA 2.x writes here at level 1
inline constexpr uint8_t kOsMsdos = 'M';
// The header-size byte limits a name kept in the base header.
inline constexpr int kMaxNameInBase = 0xFF - (kFixedHeaderBytes - 2);  // 230
// Extended header carrying a longer name: size (2), type, name, next size (2).
inline constexpr uint8_t kExtendedFileName = 0x01;
inline constexpr int kExtendedOverhead = 3;  // type and next size, beside the name

// One zero byte where the next header's size would be ends the archive.
inline constexpr uint8_t kEndOfArchive = 0;

// The largest member a level-1 header can describe.
inline constexpr uint64_t kMaxMemberSize = 0xFFFFFFFFu;

}  // namespace lzh
