// The decoders of the stub, one per method family. Each reads the
// member's bits (stream.h) and writes through the output ring until the
// declared length is reached (or, for Deflate, the last block ends).
#pragma once

#include "sfx/stub/stream.h"

namespace sfx {

Result Inflate();
Result Explode(bool big_window, bool literal_tree);
Result Unreduce(uint8_t factor);
Result Unshrink();

}  // namespace sfx
