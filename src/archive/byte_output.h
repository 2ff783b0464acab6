// Where an encoder's bytes go: a buffer handed on in pieces to the
// archive being written, or, for a trial pass that only measures a
// method, to nowhere. Either way it counts what went through, so an
// encoder is run once to learn its size and again to write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/archive_file.h"
#include "archive/status.h"

namespace archive {

class ByteOutput {
 public:
  ByteOutput() = default;
  virtual ~ByteOutput() = default;
  ByteOutput(const ByteOutput&) = delete;
  ByteOutput& operator=(const ByteOutput&) = delete;

  void Put(uint8_t byte) {
    if (used_ == kBufferSize) Drain();
    buffer_[used_++] = byte;
  }
  void Put(const uint8_t* data, size_t n);
  // Puts `n` bytes of `file` from `offset` on, as Put would. kOk, or the
  // read's failure (kReadError, kTruncated); a failed write shows in
  // failed(). A file output has the host copy them.
  virtual Status PutFrom(ArchiveFile& file, uint64_t offset, uint64_t n);
  // Hands on what is buffered; false once any hand-over failed.
  bool Flush();

  // Bytes put so far, handed on or not.
  uint64_t count() const { return drained_ + used_; }
  bool failed() const { return failed_; }

 protected:
  // Takes a full buffer (or the rest at a flush). The counting form drops
  // it; a file form writes it. False marks the output failed; what
  // follows is then dropped.
  virtual bool Deliver(const uint8_t* /*data*/, size_t /*n*/) { return true; }
  // Hands on what is buffered and counts on from `count` (an output that
  // took back what it had been given beyond it).
  void RestartCountAt(uint64_t count) {
    Drain();
    drained_ = count;
  }
  // Marks the output failed: a hand-over made other than by Deliver failed.
  void MarkFailed() { failed_ = true; }

 private:
  static constexpr size_t kBufferSize = 32 * 1024;
  void Drain();

  uint8_t buffer_[kBufferSize];
  size_t used_ = 0;
  uint64_t drained_ = 0;
  bool failed_ = false;
};

// Counts and drops: what a trial pass writes to.
using CountingOutput = ByteOutput;

}  // namespace archive
