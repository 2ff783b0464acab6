/*
 * Wraps int 21h services: a function number goes into AX, the other registers carry arguments and
 * results, and a set carry flag becomes false, 0 or -1. Paths and buffers are passed as near
 * offsets, so they must lie in the segment DS holds. FarByte and FarStoreByte reach other segments
 * through FS.
 */
#include "sfx/stub/dos.h"

namespace sfx {

extern "C" {
uint16_t psp_segment;
}

namespace {

struct Regs {
  uint16_t ax, bx, cx, dx;
};

// One int 21h call; true when DOS clears the carry flag (success).
__attribute__((noinline)) bool Int21(Regs* r) {
  uint8_t carry;
  // setc shares the asm statement with the interrupt, as an instruction between them could change
  // the carry flag.
  asm volatile("int $0x21\n\tsetc %4"
               : "+a"(r->ax), "+b"(r->bx), "+c"(r->cx), "+d"(r->dx), "=qm"(carry)
               :
               : "memory", "cc");
  return !carry;
}

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// AX is at most 65535 and is returned in a wider int, so no handle can look like -1.
int HandleCall(uint16_t ax, const char* path, uint16_t cx) {
  Regs r = {ax, 0, cx, Near(path)};
  return Int21(&r) ? r.ax : -1;
}

}  // namespace

// FS is loaded on each call and not restored, so nothing may count on its old value.
uint8_t FarByte(uint16_t seg, uint16_t off) {
  uint8_t value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(value) : "r"(seg), "r"(uint32_t{off}));
  return value;
}

void FarStoreByte(uint16_t seg, uint16_t off, uint8_t value) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%k1)"
               :
               : "r"(seg), "r"(uint32_t{off}), "q"(value)
               : "memory");
}

uint16_t DosAllocate(uint16_t paragraphs) {
  Regs r = {0x4800, paragraphs, 0, 0};
  return Int21(&r) ? r.ax : 0;
}

int DosOpenRead(const char* path) { return HandleCall(0x3D00, path, 0); }
// DOS empties an existing file of this name; a caller that must keep it has to ask DosExists
// first.
int DosCreate(const char* path) { return HandleCall(0x3C00, path, 0); }

bool DosClose(int handle) {
  Regs r = {0x3E00, static_cast<uint16_t>(handle), 0, 0};
  return Int21(&r);
}

bool DosDelete(const char* path) { return HandleCall(0x4100, path, 0) >= 0; }

bool DosExists(const char* path, uint16_t* attributes) {
  Regs r = {0x4300, 0, 0, Near(path)};
  if (!Int21(&r)) return false;
  *attributes = r.cx;
  return true;
}

bool DosIsDevice(const char* path) {
  int handle = DosOpenRead(path);
  if (handle < 0) return false;
  Regs r = {0x4400, static_cast<uint16_t>(handle), 0, 0};
  bool device = Int21(&r) && (r.dx & 0x80) != 0;
  DosClose(handle);
  return device;
}

int32_t DosRead(int handle, void* buffer, uint16_t n) {
  Regs r = {0x3F00, static_cast<uint16_t>(handle), n, Near(buffer)};
  return Int21(&r) ? r.ax : -1;
}

// A full disk gives a count below n with carry clear, so success needs the result compared with n.
int32_t DosWrite(int handle, const void* buffer, uint16_t n) {
  Regs r = {0x4000, static_cast<uint16_t>(handle), n, Near(buffer)};
  return Int21(&r) ? r.ax : -1;
}

int32_t DosSeek(int handle, int32_t offset, uint8_t whence) {
  // Offset -22 becomes 0xFFFFFFEA: CX gets 0xFFFF and DX 0xFFEA. The new position comes back split
  // the same way in DX:AX.
  uint32_t u = static_cast<uint32_t>(offset);
  Regs r = {static_cast<uint16_t>(0x4200 | whence), static_cast<uint16_t>(handle),
            static_cast<uint16_t>(u >> 16), static_cast<uint16_t>(u)};
  if (!Int21(&r)) return -1;
  return static_cast<int32_t>((uint32_t{r.dx} << 16) | r.ax);
}

bool DosSetFileTime(int handle, uint16_t time, uint16_t date) {
  Regs r = {0x5701, static_cast<uint16_t>(handle), time, date};
  return Int21(&r);
}

bool DosCurrentDirectory(char* path) {
  Regs r = {0x1900, 0, 0, 0};
  Int21(&r);
  path[0] = static_cast<char>('A' + (r.ax & 0xFF));
  path[1] = ':';
  path[2] = '\\';
  uint8_t carry;
  uint16_t ax = 0x4700;
  // This call needs SI, which Regs lacks. DL 0 means the current drive, and DOS writes the path
  // without drive or leading backslash, hence the three characters put before it.
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(carry)
               : "d"(uint16_t{0}), "S"(Near(path + 3))
               : "memory", "cc");
  return !carry;
}

}  // namespace sfx
