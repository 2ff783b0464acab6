// The one place where the bytes sent to the caller may be changed on their
// way out: the door's standard output, and the output of our programs.
//
// By default nothing changes: the caller gets code page 437 and the ANSI
// sequences exactly as written. QUARLO_CLEAR_HOMES=1 follows each screen
// clear (ESC [ 2 J) with a cursor home (ESC [ H): an ANSI-BBS terminal homes
// the cursor on a clear, an xterm-type one leaves it where it was, and every
// menu after the first would start on the bottom row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

class CallerTranslation {
 public:
  // The most bytes one byte in can become.
  static constexpr size_t kMaxGrowth = 4;

  // Reads QUARLO_CLEAR_HOMES.
  static CallerTranslation FromEnvironment();

  explicit CallerTranslation(bool clear_homes = false) : clear_homes_(clear_homes) {}

  // False when bytes pass unchanged, as they do by default.
  bool active() const { return clear_homes_; }

  // Translates `size` bytes into `out`, which holds at least
  // size * kMaxGrowth bytes; returns the number of bytes put there. A
  // sequence split between calls is recognised across them.
  size_t Translate(const uint8_t* in, size_t size, uint8_t* out);

 private:
  bool clear_homes_;
  int clear_matched_ = 0;  // bytes of ESC [ 2 J seen so far
};

// The translation of this process's output to the caller (standard output),
// read from the environment on first use.
CallerTranslation& CallerStdoutTranslation();

// Writes `size` bytes to `fd` (the caller) through `translation`, every byte
// or a failure, as WriteAll does.
bool WriteTranslated(CallerTranslation& translation, int fd, const void* bytes, size_t size,
                     int* error = nullptr);

}  // namespace dos
