/*
 * Folds bytes into value_ bit by bit, lowest first; input split across calls gives the same
 * result.
 */
#include "lzh/kit_stand_in.h"

namespace lzh::stand_in {

void Crc16::Update(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    value_ ^= data[i];
    for (int b = 0; b < 8; ++b) value_ = (value_ & 1) ? (value_ >> 1) ^ 0xA001 : value_ >> 1;
  }
}

}  // namespace lzh::stand_in
