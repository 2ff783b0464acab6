// Buffered writing to a file descriptor, for the built-in commands.
//
// A write that fails (the caller hung up, the disk is full) marks the output
// failed; later writes are dropped, so that a command stops cleanly at its
// next check instead of writing into the void.
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes);
  // The text and a DOS line end (CR LF).
  void Line(std::string_view text);
  // Hands what is buffered to the descriptor; false once any write failed.
  bool Flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[4096];
};

// Writes all of `bytes` to `fd`, retrying after interruptions and short
// writes; false when a write fails.
bool WriteAll(int fd, const char* bytes, size_t size);

}  // namespace shell
