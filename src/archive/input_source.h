// The bytes of one file being packed, read from its start as often as the
// writer needs (once to measure each method, once more to write the
// smallest), a buffer at a time: no file is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/input_file.h"

namespace archive {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Up to `n` bytes; 0 at the end, -1 when the read failed.
  virtual long Read(uint8_t* buffer, size_t n) = 0;
  // Back to the first byte; false when that failed.
  virtual bool Rewind() = 0;
};

class HostFileSource : public InputSource {
 public:
  // False with error() set when the file cannot be opened as a plain file.
  bool Open(const std::string& host_path) { return file_.Open(host_path); }
  long Read(uint8_t* buffer, size_t n) override { return file_.Read(buffer, n); }
  bool Rewind() override { return file_.Rewind(); }
  int error() const { return file_.error(); }
  int64_t modified() const { return file_.modified(); }

 private:
  dos::InputFile file_;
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
