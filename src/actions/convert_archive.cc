#include "actions/convert_archive.h"

#include <string_view>

#include "actions/cleanup_list.h"
#include "actions/command_runner.h"
#include "actions/foreign_target.h"
#include "actions/found_archive.h"
#include "actions/made_files.h"
#include "actions/work_dir.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "services/io_errors.h"
#include "services/sysop_note.h"
#include "services/text_stream.h"

namespace {

// The extension goes into the archiver's command as well as the foreign-file check and the cleanup
// line, so the file made and the file listed for deletion bear the same name.
struct Format {
  char choice;
  std::string_view word;       // in the announcement
  std::string_view extension;  // of the archive and its cleanup line
  std::string_view command;    // the archiver, before ArchiveBase
};

// S is an ARC that PAK writes in its ARC-compatible form.
constexpr Format kFormats[] = {
    {'S', "ARC ", ".ARC", "PAK A /WA /C "},
    {'P', "PAK ", ".PAK", "PAK A /WA "},
    {'L', "LHARC ", ".LZH", "LHARC a /m "},
};

const Format& FormatOfChoice() {
  for (const Format& format : kFormats) {
    // Matches a Choice of exactly one character, in capitals: "P" finds the PAK row, while "p" or
    // an empty choice falls through.
    if (Door.Choice.view() == std::string_view(&format.choice, 1)) return format;
  }
  return kFormats[0];  // the menu loop calls this for S, P and L only
}

void WriteLine(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, site);
}

// No destination is given, so the members land in the current directory, which must already be the
// work directory. With -o PKUNZIP overwrites without stopping to ask.
void Unpack() {
  ShortString<255> base;
  ArchiveBase(base);
  CommandTail tail;
  tail.Set(" /C PKUNZIP -o ");
  tail.Append(base.view());
  RunTail(tail);
}

// No file list: the archiver takes every file of the work directory.
void Pack(const Format& format) {
  // For choice P and the base C:\FILES\GAME the tail becomes " /C PAK A /WA C:\FILES\GAME.PAK".
  ShortString<255> base;
  ArchiveBase(base);
  ShortString<255> archiver_command;
  archiver_command.Set(format.command);
  archiver_command.Append(base.view());
  archiver_command.Append(format.extension);
  CommandTail tail;
  tail.Set(" /C ");
  tail.Append(archiver_command.view());
  RunTail(tail);
}

// An empty line, then a line that names the new file by ArchiveName and
// the extension, in the caller's case.
void WriteFileLine(std::string_view before, const Format& format, std::string_view after,
                   uint16_t site) {
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, site);
  WriteText(StandardOutput, before);
  WriteText(StandardOutput, Door.ArchiveName.view());
  WriteText(StandardOutput, format.extension);
  WriteText(StandardOutput, after);
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, static_cast<uint16_t>(site + 0x10));
}

void ShowCompletion(const Format& format) {
  WriteFileLine("          Conversion complete, file is ", format, ".", 0x0100);
  WriteLine("          It is available for download, but is not in", 0x0120);
  WriteLine("          the file listings.", 0x0130);
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0140);
  WriteLine("   NOTE: this file will be DELETED in the nightly event", 0x0150);
  WriteLine("         You may return to the BBS and download at your", 0x0160);
  WriteLine("         Convenience.", 0x0170);
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0180);
  WriteLine("                 Press [ENTER] to continue", 0x0190);
  SkipLine(StandardInput);
  CheckIo(kConvertArchiveSegment, 0x01A0);
}

// Instead of the completion text when the work made no file (PKUNZIP found
// no member, or the archiver wrote nothing).
void ShowFailure(const Format& format) {
  WriteFileLine("          Conversion failed, no ", format, " was made.", 0x01B0);
  WriteLine("          If the ZIP is whole, please inform the sysop.", 0x01D0);
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x01E0);
  WriteLine("                 Press [ENTER] to continue", 0x01F0);
  SkipLine(StandardInput);
  CheckIo(kConvertArchiveSegment, 0x0200);
}

}  // namespace

void ConvertArchive() {
  const Format& format = FormatOfChoice();
  if (RefuseForeignTarget(format.extension)) return;
  WriteLineEnd(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0010);
  WriteText(StandardOutput, "File located - Now creating the archive in ");
  EndStatement(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0020);
  WriteText(StandardOutput, format.word);
  EndStatement(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0030);
  WriteLine("compatible format", 0x0040);
  WriteLine("           Patience..", 0x0050);

  // The work lock before the line: a nightly event that holds the lock
  // must not read and drop a line for work that has not run yet.
  WaitForWorkLock();
  const FileStamp before = StampTarget(format.extension);
  // Before any directory is made; taken back below when nothing was made.
  AddCleanupEntry(format.extension);
  SettleCleanupEntryOnEveryWayOut(format.extension, before);

  MakeWorkDir();
  if (TakeIoResult() != 0) WriteLine("Warning - Temporary Directory already Exists!", 0x0060);
  EnterWorkDir();
  if (const int error = TakeIoResult(); error != 0) {
    TakeBackCleanupEntry(format.extension);
    char host[1024];
    TellSysop("the work directory \\_$LHTMP (%s) cannot be entered: %s; exit status 1",
              HostPathForSysop("\\_$LHTMP", host, sizeof host), IoErrorMeaning(error));
    WriteLine("Fatal Error - Unable to access Temporary Directory", 0x0070);
    WriteLine("                 Exit Code 1", 0x0080);
    StopDoor(1);
  }
  // What the commands write continues this line.
  WriteText(StandardOutput, "Clearing Work Directory..");
  EndStatement(StandardOutput);
  CheckIo(kConvertArchiveSegment, 0x0090);
  ClearWorkDir(ClearForm::kFull);
  Unpack();
  // A ZIP of no member would give an archive of none.
  if (WorkDirHoldsFiles()) Pack(format);
  ClearWorkDir(ClearForm::kShort);
  LeaveWorkDir();
  CheckIo(kConvertArchiveSegment, 0x00A0);
  // Still under the work lock, so that the nightly event meets the line and
  // the record together.
  FileStamp made;
  const bool made_it = MadeTarget(format.extension, before, &made);
  if (made_it) {
    // Recorded before the line is settled: a door killed between the two
    // leaves its note, and the record wins over it.
    RecordMadeFile(format.extension, made);
    KeepCleanupEntry();
  } else {
    TakeBackCleanupEntry(format.extension);
  }
  RemoveWorkDir();
  if (const int error = TakeIoResult(); error != 0) {
    char host[1024];
    TellSysop("the work directory \\_$LHTMP (%s) could not be removed: %s",
              HostPathForSysop("\\_$LHTMP", host, sizeof host), IoErrorMeaning(error));
    WriteLine("Warning - Unable to remove temporary directory", 0x00B0);
    WriteLine("              Inform Sysop", 0x00C0);
  }
  if (made_it) {
    ShowCompletion(format);
  } else {
    ShowFailure(format);
  }
}
