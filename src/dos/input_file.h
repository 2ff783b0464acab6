// A host file read from start to end, perhaps more than once (an encoder
// measuring its methods before it writes the smallest). Only a regular
// file opens, never through a symbolic link, so a name swapped for a link
// or a FIFO after it was listed is refused instead of followed or waited on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False with error() set (an errno; EINVAL for no regular file).
  bool Open(const std::string& host_path);
  // Up to `n` bytes; 0 at the end; -1 on a read error (error() set).
  long Read(uint8_t* buffer, size_t n);
  // Back to the first byte.
  bool Rewind();
  uint64_t size() const { return size_; }
  int64_t modified() const { return modified_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  int64_t modified_ = 0;
  int error_ = 0;
};

}  // namespace dos
