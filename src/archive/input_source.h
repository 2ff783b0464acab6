// The bytes of one file being packed, read from its start as often as the
// writer needs (once to measure each method, once more to write the
// smallest), a buffer at a time: no file is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Up to `n` bytes; 0 at the end, -1 when the read failed.
  virtual long Read(uint8_t* buffer, size_t n) = 0;
  // Back to the first byte; false when that failed.
  virtual bool Rewind() = 0;
};

// A plain file of the host. Only a regular file opens, never through a
// symbolic link, so that a name swapped for a link, a FIFO or a device
// after it was listed is refused instead of followed or waited on.
class HostFileSource : public InputSource {
 public:
  HostFileSource() = default;
  ~HostFileSource() override;
  HostFileSource(const HostFileSource&) = delete;
  HostFileSource& operator=(const HostFileSource&) = delete;

  // False with error() set (a host error number) when it cannot be opened.
  bool Open(const std::string& host_path);
  long Read(uint8_t* buffer, size_t n) override;
  bool Rewind() override {
    offset_ = 0;
    return fd_ >= 0;
  }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  uint64_t offset_ = 0;
  int error_ = 0;
};

// Bytes the caller holds (tests), which must outlive the source.
class MemorySource : public InputSource {
 public:
  MemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  long Read(uint8_t* buffer, size_t n) override;
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace archive
