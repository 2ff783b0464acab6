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
// Where the next record is read from, to come back to after a look at the
// records before it.
uint32_t DirectoryPosition();
void SetDirectoryPosition(uint32_t at);
// Whether the directory's `count` records are as many as the end record
// declares (a directory of 0 bytes that declares members is damaged).
bool CountAgrees(uint32_t count);
// The next member; its name is fed to `name_sink` (a LastPart). False at
// the end of the directory, or at a damaged record (*damaged then set).
struct LastPart;
bool NextMember(Member* m, LastPart* name, bool* damaged);
// Moves the file to the first byte of the member's data; false when its
// local header is not there.
bool SeekToData(const Member& m);

// Members must not share bytes: a directory may point any number of
// records at one member's data, so that a small program writes a thousand
// times its size. Each member is noted in directory order (its local
// header is read), then the layout is judged. Members listed out of their
// order in the file are sorted in the work space, which holds 4096.
enum class Layout : uint8_t { kApart, kOverlapping, kTooManyToSort };
void StartLayout();
void NoteLayout(const Member& m);
Layout JudgeLayout();

}  // namespace sfx
