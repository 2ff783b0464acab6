// Reduce (methods 2 to 5, factors 1 to 4): 256 follower sets (the likely
// bytes after each byte) code a byte stream that carries runs as DLE (144)
// sequences: DLE 0 is a literal 144; DLE V starts a match whose length is
// in V's low 8 - factor bits (all ones: add the next byte) plus 3 and whose
// distance is V's high bits * 256 + the next byte + 1. No end mark.
#include "sfx/stub/decoders.h"
#include "sfx/stub/workspace.h"

namespace sfx {

namespace {

constexpr uint8_t kDle = 144;
auto& w = work.reduce;

}  // namespace

Result Unreduce(uint8_t factor) {
  const uint8_t length_mask = static_cast<uint8_t>(0xFF >> factor);
  for (int j = 255; j >= 0; --j) {
    uint8_t n = static_cast<uint8_t>(GetBits(6));
    if (n > 32) return kCorrupt;
    w.size[j] = n;
    uint8_t b = 0;
    while ((1u << b) < n) ++b;
    w.bits[j] = n == 1 ? 1 : b;
    for (uint8_t i = 0; i < n; ++i) w.follower[j][i] = static_cast<uint8_t>(GetBits(8));
  }
  if (Overrun()) return OutOfData();

  uint8_t last = 0, state = 0, v = 0;
  uint16_t length = 0;
  while (!OutputFull()) {
    uint8_t c;
    uint8_t n = w.size[last];
    if (n == 0 || GetBits(1) != 0) {
      c = static_cast<uint8_t>(GetBits(8));
    } else {
      uint8_t i = static_cast<uint8_t>(GetBits(w.bits[last]));
      if (i >= n) return kCorrupt;
      c = w.follower[last][i];
    }
    if (Overrun()) return OutOfData();
    last = c;
    switch (state) {
      case 0:
        if (c == kDle) {
          state = 1;
        } else {
          PutByte(c);
        }
        break;
      case 1:
        if (c == 0) {
          PutByte(kDle);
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
      default: {
        uint16_t distance = static_cast<uint16_t>(((v >> (8 - factor)) << 8) + c + 1);
        uint16_t n_copy = static_cast<uint16_t>(length + 3);
        uint32_t room = out.declared - Total();
        CopyMatch(distance, n_copy < room ? n_copy : static_cast<uint16_t>(room));
        state = 0;
        break;
      }
    }
    if (out.stop) return kOk;
  }
  return kOk;
}

}  // namespace sfx
