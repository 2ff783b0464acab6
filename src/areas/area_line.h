// The area control file VEDEZIDA.CTL: one file area per line, its
// directory, a space, the security level a caller needs, and a description.
//
//   C:\FILES\GAMES 10 Games
//
// gives the directory C:\FILES\GAMES, the level 10 and the description
// " Games" (it begins with the blank after the level).
#pragma once

#include <cstdint>

#include "services/io_errors.h"
#include "services/short_string.h"
#include "services/text_stream.h"

// The name both readers open it by. File names match without regard to
// case, but on a host where two spellings are two files the exact one wins,
// so the search and the listing must spell it alike to read the same file.
inline constexpr const char* AreaControlFile = "VEDEZIDA.CTL";

struct AreaLine {
  ShortString<255> Directory;
  int16_t AreaLevel = 0;
  // The level in the file lies above every 16-bit level: no caller reaches
  // the area.
  bool LevelOutOfReach = false;
  // The directory holds |, <, > or a tab: no DOS path does, and the
  // interpreter would take the first three for a pipe or redirection in
  // the commands and the cleanup lines built from it. Such a line is no
  // area.
  bool DirectoryRefused = false;
  ShortString<128> Description;
};

// Reads the line at the stream's position; afterwards the stream stands at
// the start of the next line or at the end of the file. The caller tests
// AtEnd before each call. Returns false for a line whose line end comes
// before any space (an empty line, or a directory with nothing after it):
// such a line is no area, though it still counts in the numbering; nor is a
// line whose directory holds a character no DOS path holds (above). A level
// that is no number stops the door with run-time error 106; with `checks`
// (the sysop's set-up check) a failure is noted there instead, false is
// returned, and the stream stands where the failure left it.
bool ReadAreaLine(TextStream& stream, AreaLine& line, StepChecks* checks = nullptr);

// An area is open to a caller whose level is at least the area's.
bool AreaOpenTo(const AreaLine& line, int16_t user_level);

// The area's directory path: the directory with one backslash appended,
// unless it already ends in one. An empty directory gives "\".
void AreaDirectoryPath(const AreaLine& line, ShortString<255>& path);
