// The compression methods the DOS stub decodes itself: every method of the
// DOS-era PKZIPs (stub/main.cc's Verb names the same ones). ZIP2EXE Deflates
// members of any other method again.
#pragma once

#include <stdint.h>

#include "zip/zip_format.h"

namespace sfx {

constexpr bool StubDecodes(uint16_t method) {
  return method == zip::kStored || method == zip::kShrunk ||
         (method >= zip::kReduced1 && method <= zip::kImploded) || method == zip::kDeflated;
}

}  // namespace sfx
