// The DOS services the stub uses, through int 21h. Handles, offsets and
// sizes are DOS's own: 16-bit handles, 32-bit file positions, transfers of
// at most 64 KB less one.
#pragma once

#include <stdint.h>

namespace sfx {

// The segment of our program segment prefix (set by the start-up code).
extern "C" uint16_t psp_segment;

// Reads a byte at seg:off outside our own segment (the PSP, the environment).
uint8_t FarByte(uint16_t seg, uint16_t off);
void FarStoreByte(uint16_t seg, uint16_t off, uint8_t value);
// The segment of `paragraphs` * 16 bytes of memory from DOS, or 0.
uint16_t DosAllocate(uint16_t paragraphs);

// Returns -1 on failure, else the handle.
int DosOpenRead(const char* path);
int DosCreate(const char* path);
bool DosClose(int handle);
bool DosDelete(const char* path);
// True when a file or directory of that name exists; *attributes gets its DOS attributes.
bool DosExists(const char* path, uint16_t* attributes);
// True when DOS takes `path` for a character device (the driver's name, as
// CON or EMMXXXX0, whatever drivers are installed): the device bit of the
// handle that opening it gives.
bool DosIsDevice(const char* path);
// Bytes moved, or -1 on failure.
int32_t DosRead(int handle, void* buffer, uint16_t n);
int32_t DosWrite(int handle, const void* buffer, uint16_t n);
// Moves to `offset` from the start (whence 0) or the end (2); the new
// position, or -1.
int32_t DosSeek(int handle, int32_t offset, uint8_t whence);
bool DosSetFileTime(int handle, uint16_t time, uint16_t date);
// The current directory as "X:\PATH" (at most 67 characters and the NUL).
bool DosCurrentDirectory(char* path);

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrDirectory = 0x10;

}  // namespace sfx
