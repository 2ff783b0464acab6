// The one place where the bytes sent to the caller may be changed on their
// way out: the door's standard output, and the output of our programs (the
// interpreter, the archivers) where it goes to the caller's line.
//
// By default nothing changes: the caller gets code page 437 and the ANSI
// sequences exactly as written.
//  - QUARLO_CALLER_CHARSET=utf-8: each byte from 0x80 up becomes the UTF-8
//    of its CP437 character, so a caller on a plain UTF-8 terminal (ssh, a
//    modern telnet) sees the frames and accents a CP437 caller does. The
//    bytes below 0x80, the ANSI sequences among them, pass unchanged.
//  - QUARLO_CLEAR_HOMES=1 (and UTF-8 mode): each screen clear (ESC [ 2 J) is
//    followed by a cursor home (ESC [ H). An ANSI-BBS terminal homes the
//    cursor on a clear, an xterm-type one leaves it where it was, and every
//    menu after the first would start on the bottom row.
//  - a telnet line (telnet_line.h): each byte 255 is sent twice, as telnet
//    sends a data byte 255, so that the caller's telnet client does not take
//    it for the start of a command.
//
// Only the caller's line is translated, never a pipe between two programs
// or a file a command writes (caller_line.h says how each program knows
// the line).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

class CallerTranslation {
 public:
  // The most bytes one byte in can become.
  static constexpr size_t kMaxGrowth = 4;

  CallerTranslation(bool utf8, bool clear_homes) : utf8_(utf8), clear_homes_(clear_homes) {}

  // False when bytes pass unchanged, as they do by default.
  bool active() const { return utf8_ || clear_homes_ || telnet_; }
  bool utf8() const { return utf8_; }
  // The line may become telnet after the first bytes went out.
  void set_telnet(bool telnet) { telnet_ = telnet; }

  // Translates `size` bytes into `out`, which holds at least
  // size * kMaxGrowth bytes; returns the number of bytes put there. A
  // sequence split between calls is recognised across them.
  size_t Translate(const uint8_t* in, size_t size, uint8_t* out);

 private:
  bool utf8_;
  bool clear_homes_;
  bool telnet_ = false;
  int clear_matched_ = 0;  // bytes of ESC [ 2 J seen so far
};

// Reads the settings and, when they change anything, names the caller's
// line for the programs this one starts (NameCallerLine). The door
// calls it before it makes its programs' environment; any other program
// does it on first use.
void StartCallerTranslation();

// True when the caller's terminal is UTF-8 (QUARLO_CALLER_CHARSET): what
// it types is UTF-8 too.
bool CallerCharsetIsUtf8();

// The translation for what this process writes to `fd`: the process-wide
// one when `fd` is the caller's line, else one that changes nothing.
CallerTranslation& CallerTranslationFor(int fd);

// Writes `size` bytes to `fd` through `translation`, every byte or a
// failure, as WriteAll does.
bool WriteTranslated(CallerTranslation& translation, int fd, const void* bytes, size_t size,
                     int* error = nullptr);

}  // namespace dos
