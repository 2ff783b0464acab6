// The DOS calls that the self-extractor's decoders make, served on the host
// from memory, so that the decoders can be built, tested and fuzzed here
// (the library sfx_stub_host): reads come from `sfx_host::input`, writes
// go to `sfx_host::output`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sfx_host {

extern const uint8_t* input;
extern size_t input_size;
extern size_t input_at;
extern std::string output;

}  // namespace sfx_host
