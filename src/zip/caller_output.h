// Text for the caller on a file descriptor, buffered. These are DOS
// programs talking to a caller's terminal: lines end in CR LF and the bytes
// are code page 437. A write that fails (the caller hung up, a full disk)
// marks the output failed and drops what follows, so that a program stops
// at its next check instead of writing into the void.
#pragma once

#include <cstddef>
#include <string_view>

namespace zip {

class CallerOutput {
 public:
  explicit CallerOutput(int fd) : fd_(fd) {}
  ~CallerOutput() { Flush(); }
  CallerOutput(const CallerOutput&) = delete;
  CallerOutput& operator=(const CallerOutput&) = delete;

  void Write(std::string_view bytes);
  // The text and CR LF.
  void Line(std::string_view text);
  // Hands on what is buffered; false once any write failed.
  bool Flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[16 * 1024];
};

}  // namespace zip
