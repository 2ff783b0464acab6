#include "actions/self_extractor.h"

#include <string_view>

#include "actions/cleanup_list.h"
#include "actions/command_runner.h"
#include "actions/foreign_target.h"
#include "actions/found_archive.h"
#include "actions/made_files.h"
#include "actions/work_dir.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "dos/dos_error.h"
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

  // Every directory step stops the door on failure. A work directory found
  // while this door holds the work lock is no other door's: stale, it is
  // cleared and made anew.
  const FileStamp before = StampTarget(".EXE");
  MakeWorkDir();
  if (PendingError == dos::kAccessDenied) {
    TakeIoResult();
    ClearStaleWorkDir();
    // What cannot be cleared (a link, a file of that name) fails as before.
    TakeIoResult();
    MakeWorkDir();
  }
  CheckIo(kSelfExtractorSegment, 0x0040);
  EnterWorkDir();
  CheckIo(kSelfExtractorSegment, 0x0050);
  RunCommands();
  LeaveWorkDir();
  CheckIo(kSelfExtractorSegment, 0x0060);
  RemoveWorkDir();
  // Listed once the work directory is gone, so that a list that cannot be
  // written stops the door with nothing left for the next caller's E to
  // meet; and before the caller's last Enter, so that a door ended at that
  // pause does not leave the program in the area unlisted. Only a program
  // that was made is listed.
  const int removed = TakeIoResult();
  FileStamp made;
  const bool made_it = MadeTarget(".EXE", before, &made);
  if (made_it) {
    RecordMadeFile(".EXE", made);
    AddCleanupEntry(".EXE");
  }
  SetIoError(removed);
  CheckIo(kSelfExtractorSegment, 0x0070);

  if (!made_it) {
    WriteLineEnd(StandardOutput);
    CheckIo(kSelfExtractorSegment, 0x00E0);
    WriteText(StandardOutput, "          Conversion failed, no ");
    WriteText(StandardOutput, Door.ArchiveName.view());
    WriteText(StandardOutput, ".EXE was made.");
    WriteLineEnd(StandardOutput);
    CheckIo(kSelfExtractorSegment, 0x00F0);
    WriteLine("          If the ZIP is whole, please inform the sysop.", 0x0100);
  } else {
    WriteText(StandardOutput, "          The file is ");
    WriteText(StandardOutput, Door.ArchiveName.view());
    WriteText(StandardOutput, ".EXE, but is not listed.");
    WriteLineEnd(StandardOutput);
    CheckIo(kSelfExtractorSegment, 0x0080);
    WriteLine("          It will be DELETED in the nightly event", 0x0090);
    WriteLine("          so   -Get it NOW-", 0x00A0);
  }
  WriteLineEnd(StandardOutput);
  CheckIo(kSelfExtractorSegment, 0x00B0);
  WriteLine("          Hit Enter to continue", 0x00C0);
  SkipLine(StandardInput);
  CheckIo(kSelfExtractorSegment, 0x00D0);
}
