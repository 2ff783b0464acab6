// The bytes of the member being decoded, in and out. The stub decodes one
// member at a time, so this state is global: the decoders' inner loops then
// need no pointers passed around, which keeps the code small.
//
// The stub runs on DOS machines and emulators that take an instruction a
// cycle, so the work a byte is kept small: counts are kept per ring or per
// match, matches copied by string instructions, the CRC taken over blocks.
//
// In: the member's compressed bytes through a buffer, least significant
// bit first. Past the member's end zero bytes are supplied and counted,
// so that decoders test for the end once a symbol (Inflate once a run of
// symbols).
//
// Out: a ring of a power-of-two size in the work space, which is also the
// history that LZ77 matches copy from; each time it fills it is handed on
// (checked against the declared length, run through the CRC-32, written).
#pragma once

#include <stdint.h>

namespace sfx {

enum Result : uint8_t { kOk, kCorrupt, kReadFailed, kWriteFailed };

// ---- in ----
struct Input {
  int handle;
  uint32_t left;      // compressed bytes not yet read from the file
  uint16_t pos, end;  // within in_buffer
  uint32_t bits;
  uint8_t count;     // valid bits in `bits`
  uint16_t padding;  // zero bytes put in the buffer past the member's end
  bool read_failed;
};
extern Input in;
constexpr uint16_t kInBufferSize = 2048;
// The most bytes a decoder takes from the buffer between two calls of
// FillInput (Deflate's longest symbol with its length and distance, read
// two bytes ahead).
constexpr uint16_t kFillAhead = 8;
extern uint8_t in_buffer[kInBufferSize];

void StartInput(int handle, uint32_t compressed_size);
// Makes at least kFillAhead bytes readable from in.pos: the rest of the
// buffer is moved to its start and the file read after it, and past the
// member's end zero bytes are put there and counted.
void FillInput();
uint8_t NextByte();
// At most 24 bits.
inline void NeedBits(uint8_t n) {
  while (in.count < n) {
    in.bits |= static_cast<uint32_t>(NextByte()) << in.count;
    in.count = static_cast<uint8_t>(in.count + 8);
  }
}
inline uint32_t PeekBits(uint8_t n) { return in.bits & ((1ul << n) - 1); }
inline void DropBits(uint8_t n) {
  in.bits >>= n;
  in.count = static_cast<uint8_t>(in.count - n);
}
inline uint32_t GetBits(uint8_t n) {
  NeedBits(n);
  uint32_t v = PeekBits(n);
  DropBits(n);
  return v;
}
// True once a bit past the member's end has been consumed (not merely
// looked at: a decoder peeks further ahead than the last symbol needs).
// The zero bytes still in the buffer are not taken yet.
bool Overrun();
// The decoder's verdict when the data ran out.
Result OutOfData();

// ---- out ----
struct Output {
  int handle;         // -1 when testing
  uint32_t declared;  // the member's length
  // Bytes put before the ring last started again at position 0: the total
  // is this and `pos`, so that no 32-bit count is kept a byte.
  uint32_t before;
  uint32_t crc;  // of the bytes handed on, not yet inverted
  uint8_t* ring;
  uint16_t mask;  // ring size - 1
  uint16_t pos;   // next position in the ring
  bool write_failed;
  // Set when the ring is handed on past the declared length or a write
  // failed: the decoders then stop (the caller sees which).
  bool stop;
};
extern Output out;

// Starts a member's output through a ring of `size` bytes (a power of two
// up to 32 KB) at `ring`; the ring is zeroed when `zero` (positions before
// the member's start read as zero bytes in Reduce and Implode).
void StartOutput(int handle, uint32_t declared, uint8_t* ring, uint16_t size, bool zero);
// Hands on the ring's bytes up to `pos`, then starts it again at 0. The
// decoders call it when `pos` reaches the ring's end, the caller once more
// at the member's end.
void FlushRing();
inline uint32_t Total() { return out.before + out.pos; }
inline bool OutputFull() { return Total() >= out.declared; }
inline void PutByte(uint8_t b) {
  out.ring[out.pos] = b;
  if (++out.pos > out.mask) FlushRing();
}
// Copies `length` bytes from `distance` back (at most the ring's size), a
// run at a time.
void CopyMatch(uint16_t distance, uint16_t length);
// `n` bytes from `from` to `to`, byte after byte where `to` lies within
// them (so that a match longer than its distance repeats itself); by
// string instructions in the stub.
void CopyRun(uint8_t* to, const uint8_t* from, uint16_t n);
// Hands bytes that bypass the ring straight on.
void Emit(const uint8_t* data, uint16_t n);
// A stored member: its bytes read through the ring's memory and handed on.
Result CopyStored();
inline uint32_t Crc() { return out.crc ^ 0xFFFFFFFFul; }

void MakeCrcTable();

}  // namespace sfx
