#include "sfx/stub/stream.h"

#include "archive/little_endian.h"
#include "sfx/stub/dos.h"

namespace sfx {

Input in;
uint8_t in_buffer[kInBufferSize];
Output out;

namespace {
// The CRC-32 four bytes a step: [0] is the usual table of one byte, [j]
// that of a byte followed by j zero bytes, so that a step takes four.
uint32_t crc_table[4][256];
}  // namespace

void MakeCrcTable() {
  uint32_t* t = crc_table[0];
  for (uint16_t n = 0; n < 1024; ++n) {
    uint32_t c;
    if (n < 256) {
      c = n;
      for (uint8_t k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
    } else {
      c = t[n - 256];
      c = t[c & 0xFF] ^ (c >> 8);
    }
    t[n] = c;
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
  CopyRun(in_buffer, in_buffer + in.pos, have);
  in.pos = 0;
  uint16_t want = kInBufferSize - kFillAhead;
  if (in.left < want) want = static_cast<uint16_t>(in.left);
  int32_t got = DosRead(in.handle, in_buffer + have, want);
  if (got != want) {
    // What was read is still used; the rest of the member is missing.
    in.read_failed = true;
    in.left = want = got > 0 ? static_cast<uint16_t>(got) : 0;
  }
  in.left -= want;
  in.end = static_cast<uint16_t>(have + want);
  if (in.end < kFillAhead) {
    uint16_t zeros = static_cast<uint16_t>(kFillAhead - in.end);
    __builtin_memset(in_buffer + in.end, 0, zeros);
    in.padding = static_cast<uint16_t>(in.padding + zeros);
    in.end = kFillAhead;
  }
}

uint8_t NextByte() {
  if (in.pos == in.end) FillInput();
  return in_buffer[in.pos++];
}

bool Overrun() {
  // Negative while real bytes are still unread.
  int16_t taken = static_cast<int16_t>(in.padding - (in.end - in.pos));
  return taken * 8 > in.count;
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
  for (uint16_t quads = n >> 2; quads != 0; --quads) {
    uint32_t x = c ^ archive::Load32(p);
    p += 4;
    c = crc_table[3][x & 0xFF] ^ crc_table[2][(x >> 8) & 0xFF] ^ crc_table[1][(x >> 16) & 0xFF] ^
        crc_table[0][x >> 24];
  }
  for (uint8_t i = n & 3; i != 0; --i) c = crc_table[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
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
    // The source may lie within the target's run ahead of it.
    __builtin_memmove(to, from, n);
  }
#endif
}

void CopyMatch(uint16_t distance, uint16_t length) {
  while (length != 0) {
    uint16_t from = (out.pos - distance) & out.mask;
    // A run ends where the ring does, for its source or its target.
    uint16_t n = static_cast<uint16_t>(out.mask + 1u - (from > out.pos ? from : out.pos));
    if (n > length) n = length;
    CopyRun(out.ring + out.pos, out.ring + from, n);
    out.pos = static_cast<uint16_t>(out.pos + n);
    length = static_cast<uint16_t>(length - n);
    if (out.pos > out.mask) FlushRing();
  }
}

}  // namespace sfx
