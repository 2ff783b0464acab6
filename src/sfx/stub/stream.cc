#include "sfx/stub/stream.h"

#include "sfx/stub/dos.h"

namespace sfx {

Input in;
uint8_t in_buffer[kInBufferSize];
Output out;

namespace {
uint32_t crc_table[256];
}

void MakeCrcTable() {
  for (uint16_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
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

uint8_t NextByte() {
  if (in.pos == in.end) {
    uint16_t want = in.left < kInBufferSize ? static_cast<uint16_t>(in.left) : kInBufferSize;
    int32_t got = want == 0 ? 0 : DosRead(in.handle, in_buffer, want);
    if (got <= 0) {
      if (got < 0 || want != 0) in.read_failed = true;
      ++in.padding;
      return 0;
    }
    in.left -= static_cast<uint32_t>(got);
    in.pos = 0;
    in.end = static_cast<uint16_t>(got);
  }
  return in_buffer[in.pos++];
}

Result OutOfData() { return in.read_failed ? kReadFailed : kCorrupt; }

void StartOutput(int handle, uint32_t declared, uint8_t* ring, uint16_t size, bool zero) {
  out.handle = handle;
  out.declared = declared;
  out.total = 0;
  out.crc = 0xFFFFFFFFul;
  out.ring = ring;
  out.mask = static_cast<uint16_t>(size - 1);
  out.emitted = 0;
  out.pos = 0;
  out.write_failed = false;
  if (zero) __builtin_memset(ring, 0, size);
}

void Emit(const uint8_t* data, uint16_t n) {
  uint32_t c = out.crc;
  for (uint16_t i = 0; i < n; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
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
    out.total += n;
    out.emitted = out.total;
    if (out.total > out.declared) return kOk;
    Emit(out.ring, n);
    if (out.write_failed) return kOk;
  }
  return kOk;
}

void FlushRing() {
  // At most a ring's worth waits; what lies beyond the declared length is
  // never handed on (the caller sees total > declared).
  uint16_t n = static_cast<uint16_t>(out.total - out.emitted);
  uint16_t from = static_cast<uint16_t>((out.pos - n) & out.mask);
  uint32_t allowed = out.declared > out.emitted ? out.declared - out.emitted : 0;
  if (n > allowed) n = static_cast<uint16_t>(allowed);
  Emit(out.ring + from, n);
  out.emitted = out.total;
}

void CopyMatch(uint16_t distance, uint16_t length) {
  uint16_t from = (out.pos - distance) & out.mask;
  while (length-- != 0) {
    PutByte(out.ring[from]);
    from = (from + 1) & out.mask;
  }
}

}  // namespace sfx
