// An output that can go back over what it was given: to fill in a header
// once the sizes of the data after it are known, or to take back a packed
// attempt that lost to storing, so that a member is written in one pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/byte_output.h"

namespace archive {

class RewritableOutput : public ByteOutput {
 public:
  // Writes over bytes already put, at `offset` (the range below count()).
  virtual bool Patch(uint64_t offset, const uint8_t* data, size_t n) = 0;
  // Drops everything put from `size` on; count() is then `size`.
  virtual bool CutBack(uint64_t size) = 0;
};

}  // namespace archive
