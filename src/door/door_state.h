// The door-wide variables: one record with static lifetime, read and
// written by every part of the door. Nothing in it is allocated.
#pragma once

#include <cstdint>

#include "services/short_string.h"
#include "services/text_stream.h"

struct DoorState {
  ShortString<1> Choice;       // the menu letter, upper case
  ShortString<8> ArchiveName;  // the ZIP's name without extension, as typed
  bool Found = false;          // the archive is in an area the caller reaches
  ShortString<255> AreaPath;   // that area's directory, ending in a backslash
  int16_t UserLevel = 0;       // the caller's security level
  int16_t DisplayMode = 0;     // 0 plain, 1 box-drawn, 2 ANSI colour
  bool QuickMode = false;      // started for QuickBBS
  ShortString<255> StartDir;   // drive and directory at start, "C:\BBS"
  TextStream AreaFile;         // the area control file
};

extern DoorState Door;

// The program that every command of the door is given to.
inline constexpr const char* CommandInterpreter = "C:\\COMMAND.COM";
