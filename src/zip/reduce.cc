// Reduce (methods 2 to 5, compression factors 1 to 4): a byte stream
// coded with per-byte "follower sets" (the likely next bytes after each
// byte), which in turn carries runs as DLE (144) sequences: DLE 0 is a
// literal 144, any other byte after DLE starts a match whose length sits in
// its low bits and whose distance in its high bits and the next byte.
// The stream has no end mark: it ends with the declared length.
#include <memory>

#include "archive/bit_reader.h"
#include "archive/member_output.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

namespace {

constexpr uint8_t kDle = 144;
constexpr int kMaxFollowers = 32;

struct FollowerSets {
  uint8_t size[256];
  uint8_t index_bits[256];
  uint8_t byte[256][kMaxFollowers];
};

// Bits that index a set of n followers: enough to write n - 1.
int IndexBits(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return n == 1 ? 1 : bits;
}

}  // namespace

archive::Status Unreduce(archive::MemberInput& in, const MethodParams& params,
                         archive::MemberOutput& out) {
  const int factor = params.method - kReduced1 + 1;  // 1..4
  const uint32_t length_mask = 0xffu >> factor;
  archive::BitReader bits(in);
  auto sets = std::make_unique<FollowerSets>();
  for (int j = 255; j >= 0; --j) {
    int n = static_cast<int>(bits.Read(6));
    if (n > kMaxFollowers) return archive::Status::kCorrupt;
    sets->size[j] = static_cast<uint8_t>(n);
    sets->index_bits[j] = static_cast<uint8_t>(IndexBits(n));
    for (int i = 0; i < n; ++i) sets->byte[j][i] = static_cast<uint8_t>(bits.Read(8));
  }
  if (bits.overrun()) return in.OutOfData();

  auto window = std::make_unique<archive::Window>(out);
  uint8_t last = 0;
  int state = 0;
  uint32_t v = 0, length = 0;
  while (!window->full()) {
    uint8_t c;
    int n = sets->size[last];
    if (n == 0 || bits.Read(1) == 1) {
      c = static_cast<uint8_t>(bits.Read(8));
    } else {
      uint32_t i = bits.Read(sets->index_bits[last]);
      if (static_cast<int>(i) >= n) return archive::Status::kCorrupt;
      c = sets->byte[last][i];
    }
    if (bits.overrun()) return in.OutOfData();
    last = c;

    switch (state) {
      case 0:
        if (c == kDle) {
          state = 1;
        } else {
          window->Put(c);
        }
        break;
      case 1:
        if (c == 0) {
          window->Put(kDle);
          state = 0;
        } else {
          v = c;
          length = c & length_mask;
          state = length == length_mask ? 2 : 3;
        }
        break;
      case 2:
        length += c;
        state = 3;
        break;
      case 3: {
        uint32_t distance = ((v >> (8 - factor)) << 8) + c + 1;
        uint64_t n_copy = length + 3;
        if (n_copy > window->room()) n_copy = window->room();
        window->Copy(distance, static_cast<uint32_t>(n_copy));
        state = 0;
        break;
      }
    }
    if (window->sink_failed()) return archive::Status::kWriteError;
  }
  return window->Finish() ? archive::Status::kOk : archive::Status::kWriteError;
}

}  // namespace zip
