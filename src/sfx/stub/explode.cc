// Implode (method 6): LZ77 over a 4 KB or 8 KB window, with lengths and the
// high six bits of distances coded by Shannon-Fano trees, and literals
// coded by a third tree or sent as plain bytes. A stored tree is a byte
// count less one, then bytes of (high nibble + 1) symbols of bit length
// (low nibble + 1). No end mark: the member ends at its declared length.
#include "sfx/stub/decoders.h"
#include "sfx/stub/workspace.h"

namespace sfx {

namespace {

auto& w = work.explode;

bool ReadTree(Huffman* h, uint16_t count) {
  uint8_t lengths[256];
  uint16_t n_bytes = static_cast<uint16_t>(GetBits(8) + 1);
  uint16_t s = 0;
  while (n_bytes-- != 0) {
    uint8_t b = static_cast<uint8_t>(GetBits(8));
    uint8_t run = static_cast<uint8_t>((b >> 4) + 1);
    if (s + run > count) return false;
    while (run-- != 0) lengths[s++] = static_cast<uint8_t>((b & 15) + 1);
  }
  return s == count && !Overrun() && BuildHuffman(h, lengths, count, true, false);
}

}  // namespace

Result Explode(bool big_window, bool literal_tree) {
  const uint8_t low_bits = big_window ? 7 : 6;
  const uint8_t min_match = literal_tree ? 3 : 2;
  if ((literal_tree && !ReadTree(&w.literal, 256)) || !ReadTree(&w.length, 64) ||
      !ReadTree(&w.distance, 64)) {
    return Overrun() ? OutOfData() : kCorrupt;
  }
  while (!OutputFull()) {
    if (GetBits(1) != 0) {
      int literal = literal_tree ? DecodeSymbol(&w.literal) : static_cast<int>(GetBits(8));
      if (literal < 0) return kCorrupt;
      PutByte(static_cast<uint8_t>(literal));
    } else {
      uint16_t low = static_cast<uint16_t>(GetBits(low_bits));
      int high = DecodeSymbol(&w.distance);
      int length = DecodeSymbol(&w.length);
      if (high < 0 || length < 0) return kCorrupt;
      uint16_t n = static_cast<uint16_t>(length + min_match);
      if (length == 63) n += static_cast<uint16_t>(GetBits(8));
      uint16_t distance = static_cast<uint16_t>(((high << low_bits) | low) + 1);
      uint32_t room = out.declared - Total();
      CopyMatch(distance, n < room ? n : static_cast<uint16_t>(room));
    }
    if (Overrun()) return OutOfData();
    if (out.stop) return kOk;
  }
  return kOk;
}

}  // namespace sfx
