// Crushed data (PAK's method 10): the packed form (run_length.h) coded by
// an LZW whose dictionary of 8,192 strings never resets. Once it is full,
// each new string replaces an old one that a reader picks by usage
// counts, so the encoder plays the reader's part code by code: it keeps
// the very dictionary the reader will hold, usage counts and all.
//
// How the reader goes on after each code but the end code:
//  - the code's string and each of its prefixes get usage 4;
//  - a window over the last 500 codes picks the form of the next one:
//    while fewer than 375 of them were strings, a flag bit before each
//    code (0: an 8-bit byte follows, 1: the code less 256 in w bits),
//    otherwise plain w-bit codes (bytes with their bits inverted);
//  - the previous code's string and this code's first byte become a new
//    string (usage 2): the next number while there is room, else the one
//    a walk over the strings finds: from where the last walk stopped, each
//    string visited is counted down by one, and the walk stops at the one
//    that reaches 0 (or, after a whole round, takes the first of the
//    lowest);
//  - the width w grows by one when the strings outnumber what the form's
//    w bits hold.
// Strings are kept as a prefix code and a last byte, so a string replaced
// changes every longer string built on it. The reader shows a code's
// string only after the replacement; a code whose string holds the
// string about to be replaced is therefore never sent: a shorter prefix
// goes out instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/byte_output.h"

namespace arc {

class CrushEncoder {
 public:
  CrushEncoder();
  CrushEncoder(const CrushEncoder&) = delete;
  CrushEncoder& operator=(const CrushEncoder&) = delete;

  void Start(archive::ByteOutput* out);
  // Takes packed bytes.
  void Put(const uint8_t* data, size_t n);
  // Codes what is left, then the end code, and pads the last byte.
  void Finish();
  // True when a replacement would have tied a string into a loop (never
  // seen on any input; the method then simply loses).
  bool failed() const { return failed_; }

 private:
  static constexpr int kEntries = 8192;
  static constexpr int kEndCode = 256;
  static constexpr int kFirstString = 257;
  static constexpr int kWindowCodes = 500;
  static constexpr int kPlainFrom = 375;  // strings among the last 500 codes
  static constexpr int kHashSize = 1 << 14;
  static constexpr int16_t kNone = -1;

  // Codes the longest match at the front of the pending bytes; `final`
  // when no more bytes will come. False when it must wait for more.
  bool CodeOne(bool final);
  // The string the walk would replace if `code` (whose chain is marked)
  // went out now; *stop is where that walk stops.
  int Victim(int* stop) const;
  void Send(int code);
  void AddString(int prefix, uint8_t byte, int stop, int victim);
  void MarkChain(int code);
  bool OnChain(int entry, int code) const;
  int Find(int prefix, uint8_t byte) const;
  void Link(int code);
  void Unlink(int code);
  static int Hash(int prefix, uint8_t byte);
  void SetForm(bool flagged);

  archive::LsbBitWriter bits_{nullptr};
  std::vector<uint8_t> pending_;
  size_t at_ = 0;  // the first pending byte not yet coded
  std::vector<int> path_;
  int previous_ = kNone;
  int defined_ = kFirstString;  // entries that exist, bytes and end code included
  int width_ = 1;
  int bump_ = 2;
  bool flagged_ = true;
  int walk_from_ = 258;
  uint8_t window_[kWindowCodes] = {};
  int window_at_ = 0;
  int window_strings_ = 0;
  uint32_t mark_ = 0;
  bool failed_ = false;
  int16_t prefix_[kEntries];
  uint8_t last_[kEntries];
  int8_t usage_[kEntries];
  uint32_t marked_[kEntries];
  int16_t bucket_[kHashSize];
  int16_t next_[kEntries];
};

}  // namespace arc
