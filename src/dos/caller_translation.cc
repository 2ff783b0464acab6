/*
 * Output bytes are changed here just before they reach a descriptor. Settings are read from the
 * environment once into one process-wide translation, which CallerTranslationFor hands out for the
 * caller's line; other descriptors get an inactive one. WriteTranslated then sends the bytes
 * through Translate in chunks, and the match state kept in the object carries a clear sequence
 * across chunks and calls.
 */
#include "dos/caller_translation.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "dos/caller_line.h"
#include "dos/cp437.h"
#include "dos/telnet_line.h"
#include "dos/write_all.h"

namespace dos {

namespace {

constexpr char kClear[] = "\x1B[2J";
constexpr int kClearLength = 4;
constexpr char kHome[] = "\x1B[H";
constexpr int kHomeLength = 3;

// Read once, on first use.
CallerTranslation& LineTranslation() {
  static CallerTranslation translation{false, false};
  return translation;
}

}  // namespace

size_t CallerTranslation::Translate(const uint8_t* in, size_t size, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = in[i];
    if (utf8_ && byte >= 0x80) {
      // Tested before the telnet case: UTF-8 output contains no byte 255, so nothing needs
      // doubling here.
      n += static_cast<size_t>(Cp437ToUtf8(byte, out + n));
    } else if (telnet_ && byte == 0xFF) {
      out[n++] = byte;
      out[n++] = byte;
    } else {
      out[n++] = byte;
    }
    if (!clear_homes_) continue;
    if (byte == static_cast<uint8_t>(kClear[clear_matched_])) {
      if (++clear_matched_ == kClearLength) {
        // The largest growth: the final J is one byte and the home adds three, making the four of
        // kMaxGrowth.
        std::memcpy(out + n, kHome, kHomeLength);
        n += kHomeLength;
        clear_matched_ = 0;
      }
    } else {
      // An ESC that breaks a match may begin a new one, so ESC ESC [ 2 J still counts as a clear.
      clear_matched_ = byte == 0x1B ? 1 : 0;
    }
  }
  return n;
}

void StartCallerTranslation() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* charset = std::getenv("QUARLO_CALLER_CHARSET");
  const bool utf8 =
      charset != nullptr && (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0);
  const char* homes = std::getenv("QUARLO_CLEAR_HOMES");
  const bool clear_homes = utf8 || (homes != nullptr && std::strcmp(homes, "1") == 0);
  LineTranslation() = CallerTranslation(utf8, clear_homes);
  // The programs this one starts must not translate again what it
  // translates, nor a pipe that leads to it.
  if (LineTranslation().active()) NameCallerLine();
}

bool CallerCharsetIsUtf8() {
  StartCallerTranslation();
  return LineTranslation().utf8();
}

CallerTranslation& CallerTranslationFor(int fd) {
  static CallerTranslation unchanged(false, false);
  StartCallerTranslation();
  CallerTranslation& translation = LineTranslation();
  translation.set_telnet(CallerTelnet().telnet());
  if (!translation.active() || !IsCallerLine(fd)) return unchanged;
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
    // Translate has already advanced the match state past this chunk, so a caller that retried the
    // same bytes would have them matched twice.
    if (!WriteAll(fd, out, made, error)) return false;
    in += take;
    size -= take;
  }
  return true;
}

}  // namespace dos
