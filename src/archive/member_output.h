// The decoded bytes of one member on their way to a sink: counted, run
// through the CRC-32, and held to the length the directory declares, so
// that no member can write more than it claims. Decoders of our own write
// through a Window, which keeps the history their matches copy from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/sink.h"

namespace archive {

class MemberOutput {
 public:
  MemberOutput(Sink& sink, uint64_t declared_size) : sink_(sink), declared_size_(declared_size) {}

  // Passes bytes on. Bytes beyond the declared length are dropped and
  // remembered (overflowed()). False once the sink has refused bytes.
  bool Write(const uint8_t* data, size_t n);

  uint64_t total() const { return total_; }
  uint64_t declared_size() const { return declared_size_; }
  uint64_t room() const { return declared_size_ - total_; }
  bool complete() const { return total_ == declared_size_; }
  bool overflowed() const { return overflowed_; }
  bool sink_failed() const { return sink_failed_; }
  uint32_t crc() const { return crc_; }

 private:
  Sink& sink_;
  uint64_t declared_size_;
  uint64_t total_ = 0;
  uint32_t crc_ = 0;
  bool overflowed_ = false;
  bool sink_failed_ = false;
};

// The sliding window of an LZ77-style decoder. It holds the last 64 KB of
// output, which covers every window of the methods we decode (Reduce 4 KB,
// Implode 8 KB, Deflate64 64 KB), and hands the output on each time it
// fills. Positions before the start of the member read as zero bytes, as
// Reduce and Implode define them.
class Window {
 public:
  static constexpr uint32_t kSize = 64 * 1024;

  explicit Window(MemberOutput& out) : out_(out) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Put(uint8_t byte) {
    buffer_[pos_++] = byte;
    if (pos_ == kSize) Flush();
  }
  // Copies `length` bytes starting `distance` (1..kSize) bytes back.
  void Copy(uint32_t distance, uint32_t length) {
    uint32_t from = (pos_ - distance) & (kSize - 1);
    if (pos_ + length < kSize && from + length <= kSize) {
      // Neither end wraps and the buffer does not fill: a plain copy, byte
      // by byte where the bytes copied overlap those written (a run).
      uint8_t* to = buffer_ + pos_;
      const uint8_t* source = buffer_ + from;
      if (from + length <= pos_ || from >= pos_ + length) {
        std::memcpy(to, source, length);
      } else {
        for (uint32_t i = 0; i < length; ++i) to[i] = source[i];
      }
      pos_ += length;
      return;
    }
    while (length-- > 0) {
      Put(buffer_[from]);
      from = (from + 1) & (kSize - 1);
    }
  }
  // Bytes put so far, including those already handed on.
  uint64_t total() const { return flushed_ + pos_; }
  // How many more bytes the member may hold.
  uint64_t room() const { return out_.declared_size() - total(); }
  bool full() const { return total() >= out_.declared_size(); }
  // Hands on what is left; false when the sink refused bytes.
  bool Finish() {
    Flush();
    return !out_.sink_failed();
  }
  bool sink_failed() const { return out_.sink_failed(); }

 private:
  void Flush();

  MemberOutput& out_;
  uint32_t pos_ = 0;      // next position in buffer_; the buffer starts at 0 after each flush
  uint32_t start_ = 0;    // first byte of buffer_ not yet handed on
  uint64_t flushed_ = 0;  // bytes handed on before buffer_[0]
  uint8_t buffer_[kSize] = {};
};

}  // namespace archive
