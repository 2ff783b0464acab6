#include "sfx/stub/stream.h"

#include "archive/little_endian.h"
#include "sfx/stub/dos.h"

namespace sfx {

Input in;
uint8_t in_buffer[kInBufferSize];
Output out;

namespace {
// The CRC-32 two bytes a step: [0] is the usual table of one byte, [1]
// that of a byte followed by a zero byte, so that a step takes both.
uint32_t crc_table[2][256];
}  // namespace

void MakeCrcTable() {
  for (uint16_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
    crc_table[0][n] = c;
  }
  for (uint16_t n = 0; n < 256; ++n) {
    uint32_t c = crc_table[0][n];
    crc_table[1][n] = crc_table[0][c & 0xFF] ^ (c >> 8);
  }
}

void StartInput(int handle, uint32_t compressed_size) {
  in.handle = handle;
  in.left = compressed_size;
  in.pos = in.end = 0;
  in.bits = 0;
  in.count = 0;
  in.padding = 0;
  in.read_failed = false;
}

void FillInput() {
  uint16_t have = static_cast<uint16_t>(in.end - in.pos);
  if (have >= kFillAhead) return;
  for (uint16_t i = 0; i < have; ++i) in_buffer[i] = in_buffer[in.pos + i];
  in.pos = 0;
  in.end = have;
  uint16_t room = static_cast<uint16_t>(kInBufferSize - have);
  uint16_t want = in.left < room ? static_cast<uint16_t>(in.left) : room;
  if (want != 0) {
    int32_t got = DosRead(in.handle, in_buffer + have, want);
    if (got != want) {
      in.read_failed = true;
      in.left = 0;
      if (got < 0) got = 0;
    } else {
      in.left -= want;
    }
    in.end = static_cast<uint16_t>(in.end + got);
  }
  while (in.end < kFillAhead) {
    in_buffer[in.end++] = 0;
    ++in.padding;
  }
}

uint8_t NextByte() {
  if (in.pos == in.end) FillInput();
  return in_buffer[in.pos++];
}

bool Overrun() {
  int16_t taken = static_cast<int16_t>(in.padding - (in.end - in.pos));
  return taken > 0 && taken * 8 > in.count;
}

Result OutOfData() { return in.read_failed ? kReadFailed : kCorrupt; }

void StartOutput(int handle, uint32_t declared, uint8_t* ring, uint16_t size, bool zero) {
  out.handle = handle;
  out.declared = declared;
  out.before = 0;
  out.crc = 0xFFFFFFFFul;
  out.ring = ring;
  out.mask = static_cast<uint16_t>(size - 1);
  out.pos = 0;
  out.write_failed = false;
  out.stop = false;
  if (zero) __builtin_memset(ring, 0, size);
}

void Emit(const uint8_t* data, uint16_t n) {
  uint32_t c = out.crc;
  const uint8_t* p = data;
  for (uint16_t pairs = n >> 1; pairs != 0; --pairs) {
    uint32_t x = c ^ archive::Load16(p);
    p += 2;
    c = crc_table[1][x & 0xFF] ^ crc_table[0][(x >> 8) & 0xFF] ^ (x >> 16);
  }
  if (n & 1) c = crc_table[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  out.crc = c;
  if (out.handle >= 0 && !out.write_failed && n != 0) {
    if (DosWrite(out.handle, data, n) != n) out.write_failed = true;
  }
}

Result CopyStored() {
  while (in.left != 0) {
    uint16_t n = in.left <= out.mask ? static_cast<uint16_t>(in.left) : out.mask + 1u;
    int32_t got = DosRead(in.handle, out.ring, n);
    if (got != n) return kReadFailed;
    in.left -= n;
    out.pos = n;
    FlushRing();
    if (out.stop) return kOk;
  }
  return kOk;
}

void FlushRing() {
  // What lies beyond the declared length is never handed on (the caller
  // sees the total pass it).
  uint16_t n = out.pos;
  uint32_t allowed = out.declared > out.before ? out.declared - out.before : 0;
  if (n > allowed) n = static_cast<uint16_t>(allowed);
  Emit(out.ring, n);
  out.before += out.pos;
  out.pos = 0;
  if (out.before > out.declared || out.write_failed) out.stop = true;
}

void CopyRun(uint8_t* to, const uint8_t* from, uint16_t n) {
  const bool repeats = from < to && from + n > to;
#if defined(__i386__)
  // String instructions, whose byte order is the repeat's too; where
  // nothing repeats, two bytes a step.
  uint32_t count = n;
  if (repeats) {
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  } else {
    asm volatile("shrl $1, %%ecx\n\trep movsw\n\tadcl %%ecx, %%ecx\n\trep movsb"
                 : "+D"(to), "+S"(from), "+c"(count)
                 :
                 : "memory", "cc");
  }
#else
  if (repeats) {
    while (n-- != 0) *to++ = *from++;
  } else {
    __builtin_memcpy(to, from, n);
  }
#endif
}

void CopyMatch(uint16_t distance, uint16_t length) {
  const uint16_t size = static_cast<uint16_t>(out.mask + 1u);
  while (length != 0) {
    uint16_t from = (out.pos - distance) & out.mask;
    // A run ends where the ring does, for its source or its target.
    uint16_t n = length;
    if (n > size - out.pos) n = static_cast<uint16_t>(size - out.pos);
    if (n > size - from) n = static_cast<uint16_t>(size - from);
    CopyRun(out.ring + out.pos, out.ring + from, n);
    out.pos = static_cast<uint16_t>(out.pos + n);
    length = static_cast<uint16_t>(length - n);
    if (out.pos == size) FlushRing();
  }
}

}  // namespace sfx
