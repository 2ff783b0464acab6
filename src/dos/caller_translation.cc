#include "dos/caller_translation.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/cp437.h"
#include "dos/write_all.h"

namespace dos {

namespace {

constexpr char kClear[] = "\x1B[2J";
constexpr int kClearLength = 4;
constexpr char kHome[] = "\x1B[H";
constexpr int kHomeLength = 3;
constexpr char kLineVariable[] = "QUARLO_CALLER_LINE";

struct CallerLine {
  bool started = false;
  bool known = false;  // dev and ino name the caller's line
  dev_t dev = 0;
  ino_t ino = 0;
  CallerTranslation translation{false, false};
};

CallerLine& Line() {
  static CallerLine line;
  return line;
}

bool SameFile(int fd, dev_t dev, ino_t ino) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

size_t CallerTranslation::Translate(const uint8_t* in, size_t size, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = in[i];
    if (utf8_ && byte >= 0x80) {
      n += static_cast<size_t>(Cp437ToUtf8(byte, out + n));
    } else {
      out[n++] = byte;
    }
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

void StartCallerTranslation() {
  CallerLine& line = Line();
  if (line.started) return;
  line.started = true;
  const char* charset = std::getenv("QUARLO_CALLER_CHARSET");
  const bool utf8 =
      charset != nullptr && (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0);
  const char* homes = std::getenv("QUARLO_CLEAR_HOMES");
  const bool clear_homes = utf8 || (homes != nullptr && std::strcmp(homes, "1") == 0);
  line.translation = CallerTranslation(utf8, clear_homes);
  if (!line.translation.active()) return;
  unsigned long long dev = 0;
  unsigned long long ino = 0;
  const char* named = std::getenv(kLineVariable);
  if (named != nullptr && std::sscanf(named, "%llu:%llu", &dev, &ino) == 2) {
    line.known = true;
    line.dev = static_cast<dev_t>(dev);
    line.ino = static_cast<ino_t>(ino);
    return;
  }
  // The first program on the line: its standard output is the caller.
  struct stat st;
  if (fstat(1, &st) != 0) return;
  line.known = true;
  line.dev = st.st_dev;
  line.ino = st.st_ino;
  char text[64];
  std::snprintf(text, sizeof text, "%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  setenv(kLineVariable, text, 1);
}

CallerTranslation& CallerTranslationFor(int fd) {
  static CallerTranslation unchanged(false, false);
  StartCallerTranslation();
  CallerLine& line = Line();
  if (!line.translation.active() || !line.known || !SameFile(fd, line.dev, line.ino)) {
    return unchanged;
  }
  return line.translation;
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
