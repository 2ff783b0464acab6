// The cleanup list KILLARCS.BAT: one "DEL" line for every converted file,
// which the board's nightly event runs. The door only ever adds lines.
#pragma once

#include <string_view>

// Appends "DEL " + ArchiveBase + extension (".EXE", ".ARC", ".PAK" or
// ".LZH") to KILLARCS.BAT in the current directory, creating the file when
// it is missing. Doors on other nodes wait while a line is written, so no
// line is lost or mixed with another.
void AddCleanupEntry(std::string_view extension);

// Whether KILLARCS.BAT already holds the line that AddCleanupEntry would
// write for this extension, in any case of letters (the file it names is
// the same). A missing or unreadable list holds no line.
bool HoldsCleanupEntry(std::string_view extension);
