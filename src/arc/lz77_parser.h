// The bytes of a member as literals and matches (length 3 to 60, up to
// 8,192 bytes back), for distilled data. Bytes are pushed in as they are
// read; every position is entered in a hash chain under its first three
// bytes, and a search walks the chain from the newest entry back. One step
// of lazy matching: a match is held back while the next position offers a
// longer one, which then wins and the first byte goes out as a literal.
//
// A position is parsed only once the longest match and the next position's
// are in view (or at the end), so the tokens do not depend on how the
// input was cut into pieces: a second pass over the same bytes gives the
// same tokens. Positions count on from member to member (32 bits: a
// member is below 4 GB).
#pragma once

#include <cstddef>
#include <cstdint>

namespace arc {

// A literal (length 0, `value` the byte) or a match (`value` the distance).
struct Lz77Token {
  uint16_t length;
  uint16_t value;
};

class Lz77Sink {
 public:
  virtual ~Lz77Sink() = default;
  virtual void Take(const Lz77Token* tokens, size_t n) = 0;
};

class Lz77Parser {
 public:
  static constexpr int kWindow = 8192;
  static constexpr int kMinMatch = 3;
  static constexpr int kMaxMatch = 60;

  Lz77Parser();
  Lz77Parser(const Lz77Parser&) = delete;
  Lz77Parser& operator=(const Lz77Parser&) = delete;

  // Begins a new member of about `expected_size` bytes (more only if it
  // grew since it was listed; a member is below 4 GB) whose tokens go to
  // `sink`.
  void Start(Lz77Sink* sink, uint64_t expected_size);
  void Put(const uint8_t* data, size_t n);
  // Parses what is left and hands on the last tokens.
  void Finish();

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kChainSlots = 2 * kWindow;  // a slot is reused only beyond the window
  static constexpr int kBufferSize = 1 << 17;
  static constexpr int kPadding = kMaxMatch + 8;  // whole-word compares past the end stay inside
  // Measured on 17 MB of C headers and shared libraries: from 192 chain
  // entries and lazy matching at every length down to 128 and 32, the
  // parse takes 13 % less time for 0.1 % more data.
  static constexpr int kMaxChain = 128;   // chain entries looked at per search
  static constexpr int kGoodLength = 24;  // past this, a quarter of them
  static constexpr int kLazyUpTo = 32;    // a match held this long goes out unchallenged
  static constexpr int kBatch = 4096;

  // Parses while the input allows; `final` parses to the end.
  void Parse(bool final);
  void Slide();
  uint32_t HashAt(uint32_t position) const;
  void Insert(uint32_t position);
  int InsertAndFind(uint32_t position, int better_than, int* distance);
  void Emit(uint16_t length, uint16_t value);
  void Hand();

  Lz77Sink* sink_ = nullptr;
  uint32_t base_ = 0;  // position of buf_[0]
  uint32_t pos_ = 0;   // the next position to parse
  uint32_t end_ = 0;
  // A match found at pos_ - 1, held back to see what pos_ offers.
  int held_length_ = 0;
  int held_distance_ = 0;
  size_t used_ = 0;
  Lz77Token batch_[kBatch];
  uint32_t head_[1 << kHashBits];  // newest position + 1 per hash, 0 for none
  uint32_t prev_[kChainSlots];     // the next older position + 1 on the chain
  uint8_t buf_[kBufferSize + kPadding];
};

}  // namespace arc
