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
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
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
  __builtin_memset(l, 0, 19);
  for (uint8_t i = 0; i < n_code_length; ++i)
    l[kCodeLengthOrder[i]] = static_cast<uint8_t>(GetBits(3));
  // The code-length code lives in the distance table until the distance
  // code itself is built.
  if (!BuildHuffman(&w.distance, l, 19, false, false)) return false;
  uint16_t total = n_literal + n_distance;
  for (uint16_t i = 0; i < total;) {
    int sym = DecodeSymbol(&w.distance);
    if (sym < 0 || Overrun()) return false;
    if (sym < 16) {
      l[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    // 16 repeats the last length 3 to 6 times, 17 and 18 a zero 3 to 10
    // and 11 to 138 times.
    static const uint8_t kRepeatBase[3] = {3, 3, 11}, kRepeatBits[3] = {2, 3, 7};
    uint8_t value = 0;
    if (sym == 16) {
      if (i == 0) return false;
      value = l[i - 1];
    }
    sym -= 16;
    uint8_t repeat = static_cast<uint8_t>(kRepeatBase[sym] + GetBits(kRepeatBits[sym]));
    if (i + repeat > total) return false;
    while (repeat-- != 0) l[i++] = value;
  }
  if (l[256] == 0) return false;  // no end-of-block code
  return BuildHuffman(&w.literal, l, n_literal, false, false) &&
         BuildHuffman(&w.distance, l + n_literal, n_distance, false, true);
}

Result StoredBlock() {
  DropBits(in.count & 7);
  uint16_t length = static_cast<uint16_t>(GetBits(16));
  uint16_t check = static_cast<uint16_t>(GetBits(16));
  if (static_cast<uint16_t>(~check) != length) return kCorrupt;
  // Bytes past the member's end are zeros, and found out once at the end.
  while (length-- != 0) PutByte(static_cast<uint8_t>(GetBits(8)));
  return Overrun() ? OutOfData() : kOk;
}

enum class Run : uint8_t { kMore, kEnd, kBad };

// Between two runs of Symbols: a length read whose distance is yet to come.
const Huffman* next_code;
uint16_t pending_length;

// The symbols of a coded block until it ends, or until kFillAhead bytes or
// fewer are left in the input buffer or the ring's end is passed (into the
// slack after it): no test for the end of the data or of the ring a byte.
// The bit buffer and positions are held in locals and put back on the way
// out, the bit buffer refilled at most once a code, two bytes at a time.
// Lengths and distances go through the same code look-up and extra bits,
// which keeps the loop small.
Run Symbols() {
  const uint8_t* p = in_buffer + in.pos;
  const uint8_t* const p_end = in_buffer + in.end - kFillAhead;
  uint32_t b = in.bits;
  uint8_t k = in.count;
  uint8_t* const ring = out.ring;
  const uint16_t size = static_cast<uint16_t>(out.mask + 1u);
  uint16_t pos = out.pos;
  const Huffman* h = next_code;
  uint16_t length = pending_length;
  Run result = Run::kMore;
  while (p <= p_end && pos < size) {
    if (k < 15) {
      b |= (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8) << k;
      p += 2;
      k = static_cast<uint8_t>(k + 16);
    }
    int sym;
    uint16_t e = h->fast[b & ((1u << kFastBits) - 1)];
    if (e != 0) {
      b >>= e & 15;
      k = static_cast<uint8_t>(k - (e & 15));
      sym = e >> 4;
    } else {
      // Longer than the look-up table's codes: the bit-at-a-time walk.
      in.pos = static_cast<uint16_t>(p - in_buffer);
      in.bits = b;
      in.count = k;
      sym = DecodeSymbol(h);
      p = in_buffer + in.pos;
      b = in.bits;
      k = in.count;
    }
    uint16_t base;
    uint8_t x;
    if (h == &w.literal) {
      if (sym < 256) {
        if (sym < 0) {
          result = Run::kBad;
          break;
        }
        ring[pos++] = static_cast<uint8_t>(sym);
        continue;
      }
      sym -= 257;
      if (sym < 0) {
        result = Run::kEnd;
        break;
      }
      if (sym >= 29) {
        result = Run::kBad;
        break;
      }
      base = kLengthBase[sym];
      x = kLengthExtra[sym];
    } else {
      if (sym < 0 || sym >= 30) {
        result = Run::kBad;
        break;
      }
      base = kDistanceBase[sym];
      x = kDistanceExtra[sym];
    }
    while (k < x) {
      b |= static_cast<uint32_t>(*p++) << k;
      k = static_cast<uint8_t>(k + 8);
    }
    base = static_cast<uint16_t>(base + (b & ((1u << x) - 1)));
    b >>= x;
    k = static_cast<uint8_t>(k - x);
    if (h == &w.literal) {
      length = base;
      h = &w.distance;
      continue;
    }
    h = &w.literal;
    const uint16_t distance = base;
    // Before the ring first wraps, a match may reach back no further than
    // the member's start.
    if (distance > pos && out.before == 0) {
      result = Run::kBad;
      break;
    }
    uint16_t from = static_cast<uint16_t>((pos - distance) & out.mask);
    uint16_t to_end = static_cast<uint16_t>(size - from);
    if (from >= pos && to_end < length) {
      // The source wraps around the ring's end (one that starts behind the
      // target reads on into the slack, as the copy writes it).
      CopyRun(ring + pos, ring + from, to_end);
      CopyRun(ring + pos + to_end, ring, static_cast<uint16_t>(length - to_end));
    } else {
      CopyRun(ring + pos, ring + from, length);
    }
    pos = static_cast<uint16_t>(pos + length);
  }
  in.pos = static_cast<uint16_t>(p - in_buffer);
  in.bits = b;
  in.count = k;
  out.pos = pos;
  next_code = h;
  pending_length = length;
  return result;
}

Result CodedBlock() {
  next_code = &w.literal;
  for (;;) {
    FillInput();
    Run run = Symbols();
    if (Overrun()) return OutOfData();
    const uint16_t size = static_cast<uint16_t>(out.mask + 1u);
    if (out.pos >= size) {
      // Past the ring's end, into the slack: the ring is handed on, and
      // what lies beyond it starts it again.
      uint16_t over = static_cast<uint16_t>(out.pos - size);
      out.pos = size;
      FlushRing();
      CopyRun(out.ring, out.ring + size, over);
      out.pos = over;
    }
    if (run == Run::kEnd) return kOk;
    if (run == Run::kBad) return kCorrupt;
    if (out.stop) return kOk;  // the caller sees why
  }
}

}  // namespace

Result Inflate() {
  bool last;
  do {
    last = GetBits(1) != 0;
    uint8_t type = static_cast<uint8_t>(GetBits(2));
    Result r;
    if (type == 0) {
      r = StoredBlock();
    } else if (type == 1 || type == 2) {
      if (!(type == 1 ? ReadFixed() : ReadDynamic())) return Overrun() ? OutOfData() : kCorrupt;
      r = CodedBlock();
    } else {
      return kCorrupt;
    }
    if (Overrun()) return OutOfData();
    if (r != kOk) return r;
    if (out.stop) return kOk;
  } while (!last);
  return kOk;
}

}  // namespace sfx
