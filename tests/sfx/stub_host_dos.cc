/*
 * Runs the stub's decoders over memory. Decode starts the input, gives the decoder the output ring
 * that goes with the method and runs it; DosRead then serves bytes from the input buffer and
 * DosWrite appends to the output string. All of it goes through globals that nothing here resets,
 * so a caller sets the input, its size and its position, and empties the output, before each run.
 */
#include "stub_host_dos.h"

#include <cstring>

#include "sfx/stub/decoders.h"
#include "sfx/stub/dos.h"
#include "sfx/stub/workspace.h"
#include "zip/zip_format.h"

namespace sfx_host {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t input_at = 0;
std::string output;

sfx::Result Decode(uint16_t method, uint16_t flags, uint32_t declared, uint32_t packed) {
  using sfx::work;
  sfx::StartInput(0, packed);
  sfx::Result r;
  switch (method) {
    case zip::kStored:
      sfx::StartOutput(1, declared, work.inflate.window, sizeof work.inflate.window, false);
      r = sfx::CopyStored();
      break;
    case zip::kShrunk:
      sfx::StartOutput(1, declared, work.shrink.ring, sizeof work.shrink.ring, false);
      r = sfx::Unshrink();
      break;
    case zip::kImploded:
      sfx::StartOutput(1, declared, work.explode.window, sizeof work.explode.window, true);
      r = sfx::Explode((flags & zip::kFlagImplode8kWindow) != 0,
                       (flags & zip::kFlagImplode3Trees) != 0);
      break;
    case zip::kDeflated:
      sfx::StartOutput(1, declared, work.inflate.window, sizeof work.inflate.window, false);
      r = sfx::Inflate();
      break;
    default:
      sfx::StartOutput(1, declared, work.reduce.window, sizeof work.reduce.window, true);
      // Any method not listed above lands here, so callers must pass only Reduce methods:
      // kReduced1 gives factor 1, the next number 2.
      r = sfx::Unreduce(static_cast<uint8_t>(method - zip::kReduced1 + 1));
      break;
  }
  // After an error, or with more bytes than declared, what is still in the ring stays out of the
  // output.
  if (r == sfx::kOk && sfx::Total() <= declared) sfx::FlushRing();
  return r;
}

}  // namespace sfx_host

namespace sfx {

// On DOS the stub's main file owns the work space; its main is not built here.
Workspace work;

int32_t DosRead(int, void* buffer, uint16_t n) {
  // input_at must not pass input_size, or this unsigned difference wraps. With 10 bytes left and n
  // of 512, 10 are served; at the end, 0.
  size_t left = sfx_host::input_size - sfx_host::input_at;
  size_t got = n < left ? n : left;
  std::memcpy(buffer, sfx_host::input + sfx_host::input_at, got);
  sfx_host::input_at += got;
  return static_cast<int32_t>(got);
}

int32_t DosWrite(int, const void* buffer, uint16_t n) {
  sfx_host::output.append(static_cast<const char*>(buffer), n);
  return n;
}

}  // namespace sfx
