// Shrink (method 1): LZW with codes of 9 to 13 bits, where the compressor
// alone decides when the code size grows (the pair 256,1) and when the
// dictionary is partly cleared (256,2: every code that no other code
// extends is freed, and freed codes are reused lowest first).
#include <cstring>
#include <memory>

#include "archive/bit_reader.h"
#include "zip/methods.h"

namespace zip {

namespace {

constexpr int kMinBits = 9;
constexpr int kMaxBits = 13;
constexpr int kCodes = 1 << kMaxBits;
constexpr int kControl = 256;
constexpr int kFirstFree = 257;
constexpr int16_t kUnused = -1;

class Unshrinker {
 public:
  Unshrinker() {
    for (int c = 0; c < kCodes; ++c) parent_[c] = c < kControl ? 0 : kUnused;
    for (int c = 0; c < kControl; ++c) suffix_[c] = static_cast<uint8_t>(c);
  }

  archive::Status Run(archive::BitReader& in, archive::MemberOutput& out) {
    int bits = kMinBits;
    int prev = -1;
    uint8_t prev_first = 0;
    while (!out.complete()) {
      int code = static_cast<int>(in.Read(bits));
      if (in.overrun()) return in.input().OutOfData();
      if (code == kControl) {
        int what = static_cast<int>(in.Read(bits));
        if (in.overrun()) return in.input().OutOfData();
        if (what == 1) {
          if (bits == kMaxBits) return archive::Status::kCorrupt;
          ++bits;
        } else if (what == 2) {
          PartialClear();
        } else {
          return archive::Status::kCorrupt;
        }
        continue;
      }
      if (prev < 0) {
        // The first code is always a literal.
        if (code >= kControl) return archive::Status::kCorrupt;
        uint8_t byte = static_cast<uint8_t>(code);
        if (!out.Write(&byte, 1)) return archive::Status::kWriteError;
        prev = code;
        prev_first = byte;
        continue;
      }
      // Spell the string backwards from the end of the stack.
      uint8_t* top = stack_ + kCodes;
      uint8_t* p = top;
      int c = code;
      if (c >= kFirstFree && parent_[c] == kUnused) {
        // The code the compressor is defining right now (the "KwKwK" case):
        // the previous string followed by its own first byte.
        if (c != next_free_) return archive::Status::kCorrupt;
        *--p = prev_first;
        c = prev;
      }
      while (c >= kFirstFree) {
        if (p == stack_) return archive::Status::kCorrupt;  // a loop in the table
        *--p = suffix_[c];
        c = parent_[c];
        if (c == kUnused) return archive::Status::kCorrupt;
      }
      *--p = static_cast<uint8_t>(c);
      uint8_t first = *p;

      if (next_free_ < kCodes) {
        parent_[next_free_] = static_cast<int16_t>(prev);
        suffix_[next_free_] = first;
        do {
          ++next_free_;
        } while (next_free_ < kCodes && parent_[next_free_] != kUnused);
      }
      if (!out.Write(p, static_cast<size_t>(top - p))) return archive::Status::kWriteError;
      prev = code;
      prev_first = first;
    }
    return archive::Status::kOk;
  }

 private:
  void PartialClear() {
    bool has_child[kCodes] = {};
    for (int c = kFirstFree; c < kCodes; ++c) {
      if (parent_[c] != kUnused) has_child[parent_[c]] = true;
    }
    for (int c = kFirstFree; c < kCodes; ++c) {
      if (!has_child[c]) parent_[c] = kUnused;
    }
    next_free_ = kFirstFree;
    while (next_free_ < kCodes && parent_[next_free_] != kUnused) ++next_free_;
  }

  int16_t parent_[kCodes];
  uint8_t suffix_[kCodes];
  uint8_t stack_[kCodes];
  int next_free_ = kFirstFree;
};

}  // namespace

archive::Status Unshrink(archive::MemberInput& in, const MethodParams&,
                         archive::MemberOutput& out) {
  auto state = std::make_unique<Unshrinker>();
  archive::BitReader bits(in);
  return state->Run(bits, out);
}

}  // namespace zip
