#include "sfx/stub/dos_name.h"

#include "archive/dos_devices.h"
#include "sfx/stub/dos.h"

namespace sfx {

namespace {

constexpr uint16_t kHashBits = 13;
static_assert(sizeof(NameSet::bits) * 8 == 1u << kHashBits);

// The names already used: a hash shared by two names only makes a mapped
// name take a higher number than it needed.
NameSet taken;

uint16_t Hash(const char* s) {
  uint16_t h = 0x5555;
  while (*s != 0)
    h = static_cast<uint16_t>((h << 5) + (h >> 11) + static_cast<uint8_t>(*s++) * 40503u);
  return h & ((1u << kHashBits) - 1);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters DOS allows in a file name (after upper-casing).
bool IsDosChar(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  if (u >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p != 0; ++p) {
    if (*p == c) return true;
  }
  return false;
}

// Names DOS gives to devices, whatever the extension: writing to them
// would reach the device, not a file.
bool IsDevice(const char* base) {
  for (const char* d : archive::kDosDevices) {
    if (SameName(base, d)) return true;
  }
  return false;
}

const char* LastDot(const char* s) {
  const char* dot = nullptr;
  for (; *s != 0; ++s) {
    if (*s == '.') dot = s;
  }
  return dot;
}

// Copies the DOS characters of [from, to) upper-cased, at most `max`.
uint8_t CleanCopy(const char* from, const char* to, char* dst, uint8_t max) {
  uint8_t n = 0;
  for (; from < to && n < max; ++from) {
    char c = Upper(*from);
    if (c == ' ' || c == '.') continue;
    dst[n++] = IsDosChar(c) ? c : '_';
  }
  dst[n] = 0;
  return n;
}

}  // namespace

bool SameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

void NameSet::Add(const char* dos) {
  uint16_t h = Hash(dos);
  bits[h >> 3] |= static_cast<uint8_t>(1u << (h & 7));
}

bool NameSet::MayHold(const char* dos) const {
  uint16_t h = Hash(dos);
  return (bits[h >> 3] >> (h & 7)) & 1;
}

void LargeNameSet::Start() {
  segment = DosAllocate(8192 / 16);
  for (uint16_t i = 0; segment != 0 && i < 8192; ++i) FarStoreByte(segment, i, 0);
}

bool LargeNameSet::Look(const char* dos, bool add) {
  if (segment == 0) return true;
  // Two 16-bit hashes, the halves of one 32-bit one.
  uint32_t h = 2166136261u;
  for (const char* p = dos; *p != 0; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
  bool found = true;
  for (uint8_t k = 0; k < 2; ++k, h >>= 16) {
    uint16_t at = static_cast<uint16_t>(h) >> 3;
    uint8_t byte = FarByte(segment, at), bit = static_cast<uint8_t>(1u << (h & 7));
    if ((byte & bit) == 0) found = false;
    if (add) FarStoreByte(segment, at, byte | bit);
  }
  return found;
}

void LastPart::Feed(const uint8_t* bytes, uint16_t n, bool utf8) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (b == '/' || b == '\\' || b == ':') {
      length = 0;
      continue;
    }
    // A UTF-8 character is no CP437 one: each becomes one '_'.
    if (utf8 && b >= 0x80) {
      non_ascii = true;
      if (b < 0xC0) continue;
      b = '_';
    }
    if (b == 0) b = '_';
    if (length < kMaxLastPart) text[length++] = static_cast<char>(b);
  }
}

bool IsUnusable(const char* last) {
  return last[0] == 0 || SameName(last, ".") || SameName(last, "..");
}

void Take(const char* dos) { taken.Add(dos); }

bool IsDosName(const char* last, char* dos) {
  const char* dot = LastDot(last);
  const char* base_end = dot != nullptr ? dot : last;
  if (dot == nullptr) {
    while (*base_end != 0) ++base_end;
  }
  uint16_t base_length = static_cast<uint16_t>(base_end - last);
  uint16_t ext_length = 0;
  if (dot != nullptr) {
    for (const char* p = dot + 1; *p != 0; ++p) ++ext_length;
    if (ext_length == 0) return false;  // "NAME." is no DOS name of its own
  }
  if (base_length == 0 || base_length > 8 || ext_length > 3) return false;
  uint8_t n = 0;
  for (const char* p = last; *p != 0; ++p) {
    char c = Upper(*p);
    if (p == dot) {
      dos[n++] = '.';
      continue;
    }
    if (!IsDosChar(c)) return false;
    dos[n++] = c;
  }
  dos[n] = 0;
  dos[base_length] = 0;
  bool device = IsDevice(dos);
  if (dot != nullptr) dos[base_length] = '.';
  return !device;
}

void MapToDosName(const char* last, char* dos) {
  const char* dot = LastDot(last);
  const char* end = last;
  while (*end != 0) ++end;
  char base[9], ext[4];
  uint8_t base_length = CleanCopy(last, dot != nullptr ? dot : end, base, 8);
  if (dot != nullptr) {
    CleanCopy(dot + 1, end, ext, 3);
  } else {
    ext[0] = 0;
  }
  for (uint16_t number = 1;; ++number) {
    char digits[6];
    uint8_t n_digits = 0;
    for (uint16_t v = number; v != 0; v /= 10) digits[n_digits++] = static_cast<char>('0' + v % 10);
    uint8_t keep = static_cast<uint8_t>(8 - 1 - n_digits);
    if (keep > base_length) keep = base_length;
    uint8_t i = 0;
    for (; i < keep; ++i) dos[i] = base[i];
    dos[i++] = '~';
    while (n_digits != 0) dos[i++] = digits[--n_digits];
    if (ext[0] != 0) {
      dos[i++] = '.';
      for (const char* e = ext; *e != 0; ++e) dos[i++] = *e;
    }
    dos[i] = 0;
    // After 9999 tries every hash is marked: take the name regardless.
    if (!taken.MayHold(dos) || number == 9999) break;
  }
  Take(dos);
}

}  // namespace sfx
