#include "actions/self_extractor.h"

#include <string_view>

#include "actions/cleanup_list.h"
#include "actions/command_runner.h"
#include "actions/foreign_target.h"
#include "actions/found_archive.h"
#include "actions/work_dir.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

void WriteLine(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  WriteLineEnd(StandardOutput);
  CheckIo(kSelfExtractorSegment, site);
}

// The three commands, in the work directory: make the program there, copy
// it beside the ZIP, delete the work copy.
void RunCommands() {
  ShortString<255> base;
  ArchiveBase(base);
  CommandTail tail;
  tail.Set(" /C ZIP2EXE ");
  tail.Append(base.view());
  tail.Append(" > NUL:");
  RunTail(tail);

  tail.Set(" /C COPY ");
  tail.Append(Door.ArchiveName.view());
  tail.Append(".EXE ");
  tail.Append(base.view());
  tail.Append(".EXE >NUL");
  RunTail(tail);

  // Not redirected: what DEL says reaches the caller.
  tail.Set(" /C DEL ");
  tail.Append(Door.ArchiveName.view());
  tail.Append(".EXE");
  RunTail(tail);
}

}  // namespace

void MakeSelfExtractor() {
  if (RefuseForeignTarget(".EXE")) return;
  WriteLineEnd(StandardOutput);
  CheckIo(kSelfExtractorSegment, 0x0010);
  WriteLine("          File located...", 0x0020);
  WriteLine("          Creating self-extracting file now,  please hold...", 0x0030);

  // Every directory step stops the door on failure: a work directory left
  // over from an earlier run ends it here, before any command or cleanup
  // line.
  MakeWorkDir();
  CheckIo(kSelfExtractorSegment, 0x0040);
  EnterWorkDir();
  CheckIo(kSelfExtractorSegment, 0x0050);
  RunCommands();
  LeaveWorkDir();
  CheckIo(kSelfExtractorSegment, 0x0060);
  // Listed as soon as the door is back where KILLARCS.BAT lies, since the
  // COPY may have put the program beside the ZIP: listed only after the
  // caller's Enter, a door ended at that pause (a board's kick) or stopped
  // by the work directory's removal would leave it in the area for good,
  // and the next caller's E refused for a file that is not ours.
  AddCleanupEntry(".EXE");
  RemoveWorkDir();
  // After a hang-up no further command runs: a program ZIP2EXE finished
  // just before it keeps the directory from going, as the DEL never came.
  // The door ends as Q then, the directory left for the next conversion to
  // meet, as a hang-up during any step leaves it.
  if (PendingError != 0 && dos::CurrentPlatform().InputEnded()) StopDoor(0);
  CheckIo(kSelfExtractorSegment, 0x0070);

  WriteText(StandardOutput, "          The file is ");
  WriteText(StandardOutput, Door.ArchiveName.view());
  WriteText(StandardOutput, ".EXE, but is not listed.");
  WriteLineEnd(StandardOutput);
  CheckIo(kSelfExtractorSegment, 0x0080);
  WriteLine("          It will be DELETED in the nightly event", 0x0090);
  WriteLine("          so   -Get it NOW-", 0x00A0);
  WriteLineEnd(StandardOutput);
  CheckIo(kSelfExtractorSegment, 0x00B0);
  WriteLine("          Hit Enter to continue", 0x00C0);
  SkipLine(StandardInput);
  CheckIo(kSelfExtractorSegment, 0x00D0);
}
