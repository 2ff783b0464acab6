// Shrink (method 1): LZW with codes of 9 to 13 bits. Code 256 is followed
// by a control code: 1 widens the codes by one bit, 2 frees every code of
// 257 and up that no other code extends. New codes take the lowest free
// number. A code not yet defined can only be the one being defined by this
// very step: the previous string and its own first byte.
#include "sfx/stub/decoders.h"
#include "sfx/stub/workspace.h"

namespace sfx {

namespace {

constexpr int16_t kCodes = 8192;
constexpr int16_t kControl = 256;
constexpr int16_t kFirstFree = 257;
constexpr int16_t kUnused = -1;
// Marks a code that some other code extends, during a partial clear.
constexpr int16_t kHasChild = 0x4000;
auto& w = work.shrink;

int16_t NextFree(int16_t from) {
  while (from < kCodes && w.parent[from] != kUnused) ++from;
  return from;
}

void PartialClear() {
  for (int16_t c = kFirstFree; c < kCodes; ++c) {
    int16_t p = w.parent[c];
    if (p != kUnused) w.parent[p & ~kHasChild] |= kHasChild;
  }
  for (int16_t c = kFirstFree; c < kCodes; ++c) {
    if (w.parent[c] == kUnused) continue;
    if (w.parent[c] & kHasChild) {
      w.parent[c] &= ~kHasChild;
    } else {
      w.parent[c] = kUnused;
    }
  }
  for (int16_t c = 0; c < kFirstFree; ++c) w.parent[c] &= ~kHasChild;
}

}  // namespace

Result Unshrink() {
  for (int16_t c = 0; c < kCodes; ++c) w.parent[c] = c < kControl ? 0 : kUnused;
  for (int16_t c = 0; c < kControl; ++c) w.suffix[c] = static_cast<uint8_t>(c);
  uint8_t bits = 9;
  int16_t prev = -1, next_free = kFirstFree;
  uint8_t prev_first = 0;
  while (!OutputFull()) {
    int16_t code = static_cast<int16_t>(GetBits(bits));
    if (Overrun()) return OutOfData();
    if (code == kControl) {
      uint16_t what = static_cast<uint16_t>(GetBits(bits));
      if (Overrun()) return OutOfData();
      if (what == 1) {
        if (bits == 13) return kCorrupt;
        ++bits;
      } else if (what == 2) {
        PartialClear();
        next_free = NextFree(kFirstFree);
      } else {
        return kCorrupt;
      }
      continue;
    }
    if (prev < 0) {
      if (code >= kControl) return kCorrupt;
      prev = code;
      prev_first = static_cast<uint8_t>(code);
      PutByte(prev_first);
      continue;
    }
    // Spell the string backwards from the top of the stack.
    uint8_t* top = w.stack + sizeof w.stack;
    uint8_t* p = top;
    int16_t c = code;
    if (c >= kFirstFree && w.parent[c] == kUnused) {
      if (c != next_free) return kCorrupt;
      *--p = prev_first;
      c = prev;
    }
    while (c >= kFirstFree) {
      if (p == w.stack) return kCorrupt;  // a loop in the table
      *--p = w.suffix[c];
      c = w.parent[c];
      if (c == kUnused) return kCorrupt;
    }
    *--p = static_cast<uint8_t>(c);
    uint8_t first = *p;
    if (next_free < kCodes) {
      w.parent[next_free] = prev;
      w.suffix[next_free] = first;
      next_free = NextFree(next_free + 1);
    }
    while (p != top && !OutputFull()) PutByte(*p++);
    if (out.stop) return kOk;
    prev = code;
    prev_first = first;
  }
  return kOk;
}

}  // namespace sfx
