// The one large block of memory the stub has: each decoder lays out its
// window and tables in it in its own way, since only one runs at a time.
#pragma once

#include <stdint.h>

#include "sfx/stub/huffman.h"

namespace sfx {

union Workspace {
  struct {
    uint8_t window[32768];
    // A match that starts before the window's end may run on past it
    // into here; it is moved to the start when the window is handed on.
    uint8_t slack[258];
    Huffman literal, distance;
    uint8_t lengths[288 + 32];
  } inflate;
  struct {
    uint8_t window[8192];
    Huffman literal, length, distance;
  } explode;
  struct {
    uint8_t window[4096];
    uint8_t size[256];
    uint8_t bits[256];
    uint8_t follower[256][32];
  } reduce;
  struct {
    int16_t parent[8192];
    uint8_t suffix[8192];
    uint8_t stack[8192];
    uint8_t ring[2048];
  } shrink;
  // Where each member lies in the file (zip_directory.cc).
  struct Span {
    uint32_t start, end;  // [start, end)
  } spans[4096];
};

extern Workspace work;

}  // namespace sfx
