// The segments of the run-time error report's location ("Runtime error 002
// at 0003:0041."): one a source file, so that with the offset written at
// each check, every check in the door names a place of its own.
#pragma once

#include <cstdint>

enum CheckSegment : uint16_t {
  kMenuLoopSegment = 0x0001,
  kOptionsSegment = 0x0002,
  kDropFileSegment = 0x0003,
  kMenuScreensSegment = 0x0004,
  kAreaLineSegment = 0x0005,
  kArchiveNameSegment = 0x0006,
  kArchiveSearchSegment = 0x0007,
  kFileAreaListingSegment = 0x0008,
  kWorkDirSegment = 0x0009,
  kCleanupListSegment = 0x000A,
  kShowArchiveSegment = 0x000B,
  kSelfExtractorSegment = 0x000C,
  kConvertArchiveSegment = 0x000D,
  kForeignTargetSegment = 0x000E,
};
