// The 16-bit CRC that ARC and LZH members carry: polynomial 0x8005 taken
// bit-reversed (0xA001), starting from zero, no final inversion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {

class Crc16 {
 public:
  void Update(const uint8_t* data, size_t n);
  uint16_t value() const { return value_; }
  void Reset() { value_ = 0; }

 private:
  uint16_t value_ = 0;
};

// The CRC of one buffer.
uint16_t Crc16Of(const uint8_t* data, size_t n);

}  // namespace archive
