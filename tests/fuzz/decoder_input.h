// How the decoder targets read their input: one byte picks the method, one
// gives the member's flags, three give the declared length (little-endian,
// its low 21 bits: up to 2 MB, past every window and buffer boundary but
// small enough to keep executions fast), and the rest is the compressed
// data. The seed
// generator writes real members in this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarlo_fuzz {

struct DecoderInput {
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t declared = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

inline constexpr size_t kDecoderHeader = 5;
// Shrunk, Reduced 1 to 4, Imploded, Deflated, Deflate64: the methods that
// a decoder of ours reads (Deflated only in the self-extractor).
inline constexpr uint16_t kDecoderMethods[] = {1, 2, 3, 4, 5, 6, 8, 9};

// False when the input is too short to hold the header.
inline bool ReadDecoderInput(const uint8_t* data, size_t size, DecoderInput* in) {
  if (size < kDecoderHeader) return false;
  in->method = kDecoderMethods[data[0] % (sizeof kDecoderMethods / sizeof kDecoderMethods[0])];
  in->flags = data[1];
  in->declared = data[2] | data[3] << 8 | (static_cast<uint32_t>(data[4]) & 0x1F) << 16;
  in->data = data + kDecoderHeader;
  in->size = size - kDecoderHeader;
  return true;
}

inline std::string DecoderSeed(uint16_t method, uint16_t flags, uint32_t declared,
                               const std::string& packed) {
  uint8_t selector = 0;
  for (uint8_t i = 0; i < sizeof kDecoderMethods / sizeof kDecoderMethods[0]; ++i) {
    if (kDecoderMethods[i] == method) selector = i;
  }
  std::string seed;
  seed += static_cast<char>(selector);
  seed += static_cast<char>(flags);
  for (int shift = 0; shift < 24; shift += 8) seed += static_cast<char>(declared >> shift);
  return seed + packed;
}

}  // namespace quarlo_fuzz
