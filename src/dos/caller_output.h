// Text for the caller on a file descriptor, buffered.
//
// Our DOS programs (the interpreter's built-in commands, the archivers)
// talk to a caller's terminal: lines end in CR LF and the bytes are code
// page 437, passed as they are. A write that fails (the caller hung up, the
// disk is full) marks the output failed and drops what follows, so that a
// program stops cleanly at its next check instead of writing into the void.
#pragma once

#include <cstddef>
#include <string_view>

namespace dos {

class CallerOutput {
 public:
  explicit CallerOutput(int fd) : fd_(fd) {}
  ~CallerOutput() { Flush(); }
  CallerOutput(const CallerOutput&) = delete;
  CallerOutput& operator=(const CallerOutput&) = delete;

  void Write(std::string_view bytes);
  // The text and a DOS line end (CR LF).
  void Line(std::string_view text);
  // Hands what is buffered to the descriptor; false once any write failed.
  bool Flush();
  bool failed() const { return failed_; }
  // True when the descriptor is the caller's line (caller_line.h), not a
  // pipe, a file or the null device.
  bool ToCallerLine() const;

 private:
  int fd_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[16 * 1024];
};

}  // namespace dos
