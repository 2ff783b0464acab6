// The cleanup list KILLARCS.BAT: one "DEL" line for every converted file,
// which the board's nightly event runs. The door adds lines, and takes back
// a line it wrote for a file its conversion did not make.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/platform.h"
#include "services/text_stream.h"

// Appends "DEL " + ArchiveBase + extension (".EXE", ".ARC", ".PAK" or
// ".LZH") to KILLARCS.BAT in the current directory, creating the file when
// it is missing. Doors on other nodes wait while a line is written, so no
// line is lost or mixed with another.
void AddCleanupEntry(std::string_view extension);

// Whether KILLARCS.BAT already holds the line that AddCleanupEntry would
// write for this extension, in any case of letters (the file it names is
// the same). A missing or unreadable list holds no line.
bool HoldsCleanupEntry(std::string_view extension);

// Cuts the last line that AddCleanupEntry wrote for this extension out of
// KILLARCS.BAT again, under the list's lock, so that the list names only
// files the door made. A list that cannot be changed keeps the line (which
// then names no file the door recorded as made, so nothing is deleted for
// it); that is no reason to stop.
void TakeBackCleanupEntry(std::string_view extension);

// Between a line written before the work and its settling (kept, or taken
// back), the way out of the door (SIGTERM, a stop) settles it as the door
// would: taken back unless the file changed from what it was `before`.
void SettleCleanupEntryOnEveryWayOut(std::string_view extension,
                                     const dos::Platform::FileStamp& before);
// The line stays: the file was made and recorded.
void KeepCleanupEntry();

// Cuts the file `name` back to `line_start` bytes after a line failed to go
// out whole through `stream` (a full disk takes part of it), so that no
// reader meets half a line; `stream` is closed. The failure stays pending.
void TakeBackPartLine(TextStream& stream, const char* name, int32_t line_start);
