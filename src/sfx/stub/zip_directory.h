// The ZIP inside our own file: its end record found from the end of the
// file, and its central directory read one record at a time.
#pragma once

#include <stdint.h>

namespace sfx {

enum class OpenResult : uint8_t { kOk, kReadFailed, kNotZip, kTooLarge, kBadDirectory };

struct Member {
  uint16_t flags, method, time, date;
  uint32_t crc, packed, size;
  uint32_t local_offset;  // in the file
  bool is_directory;
};

// Finds the directory of the ZIP in the open file `handle`, using
// `scratch` (at least 32 KB) to scan for the end record.
OpenResult OpenZip(int handle, uint8_t* scratch);
// Starts (again) at the first directory record.
void RewindDirectory();
// The next member; its name is fed to `name_sink` (a LastPart). False at
// the end of the directory, or at a damaged record (*damaged then set).
struct LastPart;
bool NextMember(Member* m, LastPart* name, bool* damaged);
// Moves the file to the first byte of the member's data; false when its
// local header is not there.
bool SeekToData(const Member& m);

}  // namespace sfx
