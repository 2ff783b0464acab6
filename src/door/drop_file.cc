#include "door/drop_file.h"

#include "door/check_sites.h"
#include "door/door_state.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/text_stream.h"

namespace {
TextStream DropFile;
}  // namespace

bool ReadDropFileLines(StepChecks* checks) {
  Bind(DropFile, "DORINFO1.DEF");
  // A board on Linux may end its lines in LF alone; but a board that writes
  // CR LF may let a caller's LF into a field (the city on line 9), and that
  // LF must not move the security level to another line.
  DropFile.BareLfRule = BareLf::kAsTheFirstLine;
  // A board that writes one drop file per node names it (QUARLO_DROP_FILE).
  DropFile.FromBoard = true;
  OpenRead(DropFile);
  if (StepFailed(checks, kDropFileSegment, 0x0010)) return false;

  // Lines 1 to 9 name the board, the caller and the line; the door needs
  // none of it.
  ShortString<50> ignored;
  for (int line = 1; line <= 9; ++line) {
    ReadText(DropFile, ignored);
    SkipLine(DropFile);
    if (StepFailed(checks, kDropFileSegment, 0x0020)) break;
  }
  // Both are 16-bit values: the low 16 bits of the number read.
  Door.DisplayMode = static_cast<int16_t>(ReadNumber(DropFile));
  SkipLine(DropFile);
  StepFailed(checks, kDropFileSegment, 0x0030);
  Door.UserLevel = static_cast<int16_t>(ReadNumber(DropFile));
  SkipLine(DropFile);
  StepFailed(checks, kDropFileSegment, 0x0040);
  Close(DropFile);
  StepFailed(checks, kDropFileSegment, 0x0050);
  return checks == nullptr || checks->error == 0;
}

void ReadDropFile() {
  ReadDropFileLines(nullptr);

  // QuickBBS's "graphics" means ANSI.
  if (Door.QuickMode && Door.DisplayMode == 1) Door.DisplayMode = 2;
  // A door started without parameters announced plain-text mode.
  if (ParameterCount() == 0) Door.DisplayMode = 0;
}
