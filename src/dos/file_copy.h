// Bytes copied from one open file to another, moved by the kernel where it
// will (copy_file_range: they never pass through this process, and a file
// system that shares blocks may not copy them at all), and through a
// buffer where it will not: between file systems, from a pipe or device,
// onto a file opened to append, on a kernel without the call. COPY's copy
// and ZIP2EXE's copy of a ZIP's members both go through here.
#pragma once

#include <cstdint>

namespace dos {

// No limit: copy until the input ends.
constexpr uint64_t kToTheEnd = UINT64_MAX;

struct CopyOutcome {
  uint64_t copied = 0;  // bytes written to the output
  int read_error = 0;   // the errno of a read that failed, or 0
  int write_error = 0;  // the errno of a write that failed (ENOSPC for one that took nothing), or 0
  bool ok() const { return read_error == 0 && write_error == 0; }
};

// Copies up to `length` bytes of `from` onto `to` at its file position.
// With `from_offset` the input is read from there on, and *from_offset is
// advanced past what was copied (the input's file position is not used);
// without it, from the input's file position. An input that ends first
// ends the copy short, without an error.
CopyOutcome CopyFileBytes(int from, uint64_t* from_offset, int to, uint64_t length);

}  // namespace dos
