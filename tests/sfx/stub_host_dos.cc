#include "stub_host_dos.h"

#include <cstring>

#include "sfx/stub/dos.h"
#include "sfx/stub/workspace.h"

namespace sfx_host {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t input_at = 0;
std::string output;

}  // namespace sfx_host

namespace sfx {

// On DOS the stub's main file owns the work space; its main is not built here.
Workspace work;

int32_t DosRead(int, void* buffer, uint16_t n) {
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
