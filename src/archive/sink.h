// Where decoded bytes go: a terminal, a file being extracted, a test's
// string. Decoders hand over their output in chunks of at most 64 KB, so
// that no member is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {

class Sink {
 public:
  virtual ~Sink() = default;
  // False when the bytes could not be taken; decoding then stops.
  virtual bool Write(const uint8_t* data, size_t n) = 0;
};

// Drops everything (testing a member, or skipping one).
class NullSink : public Sink {
 public:
  bool Write(const uint8_t*, size_t) override { return true; }
};

}  // namespace archive
