#include "archive/input_source.h"

#include <cstring>

namespace archive {

long MemorySource::Read(uint8_t* buffer, size_t n) {
  size_t take = size_ - at_ < n ? size_ - at_ : n;
  if (take > 0) memcpy(buffer, data_ + at_, take);
  at_ += take;
  return static_cast<long>(take);
}

}  // namespace archive
