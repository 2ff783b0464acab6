// Deflate (method 8): stored, fixed and dynamic blocks over a 32 KB window.
#include "sfx/stub/decoders.h"
#include "sfx/stub/workspace.h"

namespace sfx {

namespace {

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

auto& w = work.inflate;

bool ReadFixed() {
  uint8_t* l = w.lengths;
  // All 288 lengths are needed for a complete code, though CodedBlock rejects symbols 286 and 287.
  for (uint16_t i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  for (uint16_t i = 0; i < 30; ++i) l[288 + i] = 5;
  // Thirty 5-bit codes leave two of the 32 patterns unused, so the distance code must be allowed
  // to be incomplete.
  return BuildHuffman(&w.literal, l, 288, false, false) &&
         BuildHuffman(&w.distance, l + 288, 30, false, true);
}

bool ReadDynamic() {
  uint16_t n_literal = static_cast<uint16_t>(GetBits(5) + 257);
  uint16_t n_distance = static_cast<uint16_t>(GetBits(5) + 1);
  uint8_t n_code_length = static_cast<uint8_t>(GetBits(4) + 4);
  if (n_literal > 286 || n_distance > 30) return false;
  uint8_t* l = w.lengths;
  // Lengths the block does not send must read as zero, whatever the previous block left here.
  __builtin_memset(l, 0, 19);
  for (uint8_t i = 0; i < n_code_length; ++i)
    l[kCodeLengthOrder[i]] = static_cast<uint8_t>(GetBits(3));
  // The code-length code lives in the distance table until the distance
  // code itself is built.
  if (!BuildHuffman(&w.distance, l, 19, false, false)) return false;
  // Literal and distance lengths form one sequence, so a repeat may run across the boundary; they
  // are split only when the two tables are built.
  uint16_t total = n_literal + n_distance;
  for (uint16_t i = 0; i < total;) {
    int sym = DecodeSymbol(&w.distance);
    if (sym < 0 || Overrun()) return false;
    if (sym < 16) {
      l[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0, repeat;
    if (sym == 16) {
      if (i == 0) return false;
      value = l[i - 1];
      repeat = static_cast<uint8_t>(3 + GetBits(2));
    } else if (sym == 17) {
      repeat = static_cast<uint8_t>(3 + GetBits(3));
    } else {
      repeat = static_cast<uint8_t>(11 + GetBits(7));
    }
    // Keeps a repeat from running past the announced lengths and, with the limits above, past 316
    // entries.
    if (i + repeat > total) return false;
    while (repeat-- != 0) l[i++] = value;
  }
  if (l[256] == 0) return false;  // no end-of-block code
  return BuildHuffman(&w.literal, l, n_literal, false, false) &&
         BuildHuffman(&w.distance, l + n_literal, n_distance, false, true);
}

Result StoredBlock() {
  // Stored data starts on a byte boundary: with 13 bits held, 5 are dropped and one whole byte
  // remains.
  DropBits(in.count & 7);
  uint16_t length = static_cast<uint16_t>(GetBits(16));
  uint16_t check = static_cast<uint16_t>(GetBits(16));
  if (static_cast<uint16_t>(~check) != length) return kCorrupt;
  while (length-- != 0) {
    uint8_t b = static_cast<uint8_t>(GetBits(8));
    if (Overrun()) return OutOfData();
    PutByte(b);
  }
  return kOk;
}

Result CodedBlock() {
  for (;;) {
    int sym = DecodeSymbol(&w.literal);
    // Tested before the symbol, so that input which ran out is not reported as corrupt.
    if (Overrun()) return OutOfData();
    if (sym < 0) return kCorrupt;
    if (sym < 256) {
      PutByte(static_cast<uint8_t>(sym));
    } else if (sym == 256) {
      return kOk;
    } else {
      sym -= 257;
      if (sym >= 29) return kCorrupt;
      // Symbol 265 becomes index 8: base 11 and one extra bit, so length 11 or 12.
      uint16_t length = static_cast<uint16_t>(kLengthBase[sym] + GetBits(kLengthExtra[sym]));
      int d = DecodeSymbol(&w.distance);
      if (d < 0 || d >= 30) return kCorrupt;
      // Code 4 has base 5 and (4 - 2) >> 1 = 1 extra bit. Codes 0 to 3 have none; the test also
      // keeps the shift count from going negative. The largest distance, 24577 + 8191 = 32768,
      // fits in 16 bits.
      uint16_t distance = static_cast<uint16_t>(
          kDistanceBase[d] + GetBits(static_cast<uint8_t>(d < 4 ? 0 : (d - 2) >> 1)));
      if (Overrun()) return OutOfData();
      // A match may not reach back before the member's first byte, where the window holds nothing
      // of this member.
      if (distance > out.total) return kCorrupt;
      CopyMatch(distance, length);
    }
    if (out.total > out.declared || out.write_failed) return kOk;  // the caller sees which
  }
}

}  // namespace

// Runs blocks until one marked last has been decoded. kOk does not mean the length is right: it is
// also returned after too much output or a failed write, which DoMember tells apart from `out`.
Result Inflate() {
  bool last;
  do {
    last = GetBits(1) != 0;
    uint8_t type = static_cast<uint8_t>(GetBits(2));
    Result r;
    if (type == 0) {
      r = StoredBlock();
    } else if (type == 1 || type == 2) {
      // Both readers build w.literal and w.distance afresh, so no table carries over from one
      // block to the next.
      if (!(type == 1 ? ReadFixed() : ReadDynamic())) return Overrun() ? OutOfData() : kCorrupt;
      r = CodedBlock();
    } else {
      return kCorrupt;
    }
    if (Overrun()) return OutOfData();
    if (r != kOk) return r;
    if (out.total > out.declared || out.write_failed) return kOk;
  } while (!last);
  return kOk;
}

}  // namespace sfx
