// The DOS calls that the self-extractor's decoders make, served on the host
// from memory, so that the decoders can be built, tested and fuzzed here
// (the library sfx_stub_host): reads come from `sfx_host::input`, writes
// go to `sfx_host::output`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sfx/stub/stream.h"

namespace sfx_host {

extern const uint8_t* input;
extern size_t input_size;
extern size_t input_at;
extern std::string output;

// Decodes a member of `packed` bytes from `input` as the stub's main does,
// each method through the output ring it has there; `output` gets what is
// handed on.
sfx::Result Decode(uint16_t method, uint16_t flags, uint32_t declared, uint32_t packed);

}  // namespace sfx_host
