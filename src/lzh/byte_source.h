// Where an encoder takes its input from, a piece at a time, so that no
// file is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzh {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `n` bytes into `buf`: the count, 0 at the end, -1 on a read error.
  virtual long Read(uint8_t* buf, size_t n) = 0;
};

}  // namespace lzh
