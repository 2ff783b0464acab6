#include "dos/caller_translation.h"

#include <cstdlib>
#include <cstring>

#include "dos/write_all.h"

namespace dos {

namespace {

constexpr char kClear[] = "\x1B[2J";
constexpr int kClearLength = 4;
constexpr char kHome[] = "\x1B[H";
constexpr int kHomeLength = 3;

bool EnvironmentSays(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

}  // namespace

CallerTranslation CallerTranslation::FromEnvironment() {
  return CallerTranslation(EnvironmentSays("QUARLO_CLEAR_HOMES", "1"));
}

size_t CallerTranslation::Translate(const uint8_t* in, size_t size, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = in[i];
    out[n++] = byte;
    if (!clear_homes_) continue;
    if (byte == static_cast<uint8_t>(kClear[clear_matched_])) {
      if (++clear_matched_ == kClearLength) {
        std::memcpy(out + n, kHome, kHomeLength);
        n += kHomeLength;
        clear_matched_ = 0;
      }
    } else {
      clear_matched_ = byte == 0x1B ? 1 : 0;
    }
  }
  return n;
}

CallerTranslation& CallerStdoutTranslation() {
  static CallerTranslation translation = CallerTranslation::FromEnvironment();
  return translation;
}

bool WriteTranslated(CallerTranslation& translation, int fd, const void* bytes, size_t size,
                     int* error) {
  if (!translation.active()) return WriteAll(fd, bytes, size, error);
  constexpr size_t kChunk = 1024;
  uint8_t out[kChunk * CallerTranslation::kMaxGrowth];
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const size_t take = size < kChunk ? size : kChunk;
    const size_t made = translation.Translate(in, take, out);
    if (!WriteAll(fd, out, made, error)) return false;
    in += take;
    size -= take;
  }
  return true;
}

}  // namespace dos
