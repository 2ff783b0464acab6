// Implode (method 6): LZ77 over a 4 KB or 8 KB window (flag bit 1), with
// lengths and the high six bits of distances coded by Shannon-Fano trees,
// and literals either coded by a third tree (flag bit 2) or sent as plain
// bytes. The trees are stored as run-length coded bit lengths; their codes
// are canonical codes with every bit inverted. The stream has no end mark:
// it ends with the declared length.
#include <memory>

#include "archive/bit_reader.h"
#include "archive/member_output.h"
#include "archive/prefix_code.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

namespace {

// Reads one stored tree of `count` symbols: a byte giving the number of
// bytes that follow, less one; each byte then gives a run of (high nibble
// + 1) symbols of bit length (low nibble + 1).
bool ReadTree(archive::BitReader& bits, int count, archive::PrefixCode* code) {
  uint8_t lengths[256];
  int n_bytes = static_cast<int>(bits.Read(8)) + 1;
  int s = 0;
  for (int i = 0; i < n_bytes; ++i) {
    int b = static_cast<int>(bits.Read(8));
    int run = (b >> 4) + 1;
    int len = (b & 15) + 1;
    if (s + run > count) return false;
    while (run-- > 0) lengths[s++] = static_cast<uint8_t>(len);
  }
  if (s != count || bits.overrun()) return false;
  return code->Build(lengths, count, /*inverted=*/true, /*allow_incomplete=*/false);
}

struct Trees {
  archive::PrefixCode literal, length, distance;
};

}  // namespace

archive::Status Explode(archive::MemberInput& in, const MethodParams& params,
                        archive::MemberOutput& out) {
  const bool big_window = (params.flags & kFlagImplode8kWindow) != 0;
  const bool literal_tree = (params.flags & kFlagImplode3Trees) != 0;
  const int low_distance_bits = big_window ? 7 : 6;
  const uint32_t min_match = literal_tree ? 3 : 2;

  archive::BitReader bits(in);
  auto trees = std::make_unique<Trees>();
  if (literal_tree && !ReadTree(bits, 256, &trees->literal))
    return bits.overrun() ? in.OutOfData() : archive::Status::kCorrupt;
  if (!ReadTree(bits, 64, &trees->length))
    return bits.overrun() ? in.OutOfData() : archive::Status::kCorrupt;
  if (!ReadTree(bits, 64, &trees->distance))
    return bits.overrun() ? in.OutOfData() : archive::Status::kCorrupt;

  auto window = std::make_unique<archive::Window>(out);
  while (!window->full()) {
    if (bits.Read(1) == 1) {
      int literal = literal_tree ? trees->literal.Decode(bits) : static_cast<int>(bits.Read(8));
      if (literal < 0) return archive::Status::kCorrupt;
      window->Put(static_cast<uint8_t>(literal));
    } else {
      uint32_t low = bits.Read(low_distance_bits);
      int high = trees->distance.Decode(bits);
      int length = trees->length.Decode(bits);
      if (high < 0 || length < 0) return archive::Status::kCorrupt;
      uint32_t n = static_cast<uint32_t>(length) + min_match;
      if (length == 63) n += bits.Read(8);
      uint32_t distance = ((static_cast<uint32_t>(high) << low_distance_bits) | low) + 1;
      uint64_t n_copy = n < window->room() ? n : window->room();
      window->Copy(distance, static_cast<uint32_t>(n_copy));
    }
    if (bits.overrun()) return in.OutOfData();
    if (window->sink_failed()) return archive::Status::kWriteError;
  }
  return window->Finish() ? archive::Status::kOk : archive::Status::kWriteError;
}

}  // namespace zip
