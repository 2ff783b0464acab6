// Deflate64 (method 9), a decoder of our own: Deflate with a 64 KB window,
// length code 285 carrying 16 extra bits on a base of 3 (instead of
// standing for 258), and distance codes 30 and 31 in use, with 14 extra
// bits each. No packaged library decodes it.
#include <memory>

#include "archive/bit_reader.h"
#include "archive/member_output.h"
#include "archive/prefix_code.h"
#include "zip/methods.h"

namespace zip {

namespace {

// Indexed by the symbol less 257. Symbol 266 gives index 9: base 13 and one extra bit, so lengths
// 13 and 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Symbol 31 reaches 49153 + 16383 = 65536, the full window.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                        17,   25,   33,   49,    65,    97,    129,   193,
                                        257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block gives the code-length code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Codes {
  archive::PrefixCode literal;
  archive::PrefixCode distance;
  archive::PrefixCode code_length;
};

// The results of Build are not checked because both sets of lengths are constant and fill their
// code space exactly: 32 distance codes of 5 bits, for example.
void BuildFixed(Codes* codes) {
  uint8_t lengths[288];
  for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  codes->literal.Build(lengths, 288, false, false);
  for (int i = 0; i < 32; ++i) lengths[i] = 5;
  codes->distance.Build(lengths, 32, false, false);
}

// Reads a block's own codes in two stages: a small code for bit lengths first, then, through it,
// the lengths of the literal and distance codes. On any status but kOk the codes must not be used.
archive::Status ReadDynamic(archive::BitReader& bits, Codes* codes) {
  int n_literal = static_cast<int>(bits.Read(5)) + 257;
  int n_distance = static_cast<int>(bits.Read(5)) + 1;
  int n_code_length = static_cast<int>(bits.Read(4)) + 4;
  // Room for the largest counts the header can give, 288 literal and 32 distance lengths. The
  // first 19 entries serve the code-length code before that.
  uint8_t lengths[320] = {};
  for (int i = 0; i < n_code_length; ++i)
    lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits.Read(3));
  if (!codes->code_length.Build(lengths, 19, false, false)) return archive::Status::kCorrupt;
  // Both sets of lengths are one list, since a repeat may start in the literal lengths and run on
  // into the distance lengths.
  int total = n_literal + n_distance;
  for (int i = 0; i < 19; ++i) lengths[i] = 0;
  int i = 0;
  while (i < total) {
    int sym = codes->code_length.Decode(bits);
    if (sym < 0 || bits.overrun())
      return bits.overrun() ? bits.input().OutOfData() : archive::Status::kCorrupt;
    if (sym < 16) {
      lengths[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    // Symbol 16 repeats the previous length 3 to 6 times, so it cannot come first. Symbol 17 gives
    // 3 to 10 zeros and symbol 18 gives 11 to 138.
    if (sym == 16) {
      if (i == 0) return archive::Status::kCorrupt;
      value = lengths[i - 1];
      repeat = 3 + static_cast<int>(bits.Read(2));
    } else if (sym == 17) {
      repeat = 3 + static_cast<int>(bits.Read(3));
    } else {
      repeat = 11 + static_cast<int>(bits.Read(7));
    }
    // Checked before the run is stored, which keeps every write within the array.
    if (i + repeat > total) return archive::Status::kCorrupt;
    while (repeat-- > 0) lengths[i++] = value;
  }
  if (lengths[256] == 0) return archive::Status::kCorrupt;  // no end-of-block code
  // Incomplete codes are let through here, unlike above: a block with a single distance code of
  // one bit leaves half the code space unused.
  if (!codes->literal.Build(lengths, n_literal, false, true)) return archive::Status::kCorrupt;
  if (!codes->distance.Build(lengths + n_literal, n_distance, false, true))
    return archive::Status::kCorrupt;
  return archive::Status::kOk;
}

}  // namespace

// Decodes block after block until one marked as last. The codes are rebuilt for each compressed
// block, but the window lives through all of them, so a match may reach back into an earlier
// block.
archive::Status Inflate64(archive::MemberInput& in, const MethodParams&,
                          archive::MemberOutput& out) {
  archive::BitReader bits(in);
  auto codes = std::make_unique<Codes>();
  auto window = std::make_unique<archive::Window>(out);
  bool last = false;
  while (!last) {
    last = bits.Read(1) == 1;
    uint32_t type = bits.Read(2);
    if (type == 0) {
      // A stored block's header starts on a byte boundary; the bits left over in the current byte
      // are skipped.
      bits.AlignToByte();
      uint32_t length = bits.Read(16);
      uint32_t check = bits.Read(16);
      if (bits.overrun()) return in.OutOfData();
      // The second count is the complement of the first: length 5 must come with 0xfffa.
      if ((length ^ 0xffff) != check) return archive::Status::kCorrupt;
      if (length > window->room()) return archive::Status::kBadSize;
      while (length-- > 0) window->Put(static_cast<uint8_t>(bits.Read(8)));
      if (bits.overrun()) return in.OutOfData();
      continue;
    }
    if (type == 1) {
      BuildFixed(codes.get());
    } else if (type == 2) {
      archive::Status status = ReadDynamic(bits, codes.get());
      if (status != archive::Status::kOk) return status;
    } else {
      return archive::Status::kCorrupt;
    }
    for (;;) {
      int sym = codes->literal.Decode(bits);
      // Overrun is tested before the symbol, so that a member cut short is reported as lacking
      // data rather than as corrupt.
      if (bits.overrun()) return in.OutOfData();
      if (sym < 0) return archive::Status::kCorrupt;
      if (sym < 256) {
        if (window->full()) return archive::Status::kBadSize;
        window->Put(static_cast<uint8_t>(sym));
        continue;
      }
      if (sym == 256) break;
      sym -= 257;
      // The fixed code also has symbols 286 and 287, which have no entry in the length tables.
      if (sym >= 29) return archive::Status::kCorrupt;
      // Index 28 reads 16 extra bits on base 3, so a single match can be 3 to 65538 bytes long.
      uint32_t length = kLengthBase[sym] + bits.Read(kLengthExtra[sym]);
      int dsym = codes->distance.Decode(bits);
      if (dsym < 0) return bits.overrun() ? in.OutOfData() : archive::Status::kCorrupt;
      uint32_t distance = kDistanceBase[dsym] + bits.Read(kDistanceExtra[dsym]);
      if (bits.overrun()) return in.OutOfData();
      // A match may not start before the first byte of output: after 10 bytes, distance 10 is the
      // furthest allowed.
      if (distance > window->total()) return archive::Status::kCorrupt;
      // Unlike Explode, which shortens its last copy to fit, a match that passes the declared size
      // is an error here, because this stream marks its own end.
      if (length > window->room()) return archive::Status::kBadSize;
      window->Copy(distance, length);
      if (window->sink_failed()) return archive::Status::kWriteError;
    }
  }
  return window->Finish() ? archive::Status::kOk : archive::Status::kWriteError;
}

}  // namespace zip
