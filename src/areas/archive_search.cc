/*
 * Looks through the areas in the order of the area file for the caller's ZIP, and stops at the
 * first area that both holds it and is open to the caller's level. The outcome is left in Door:
 * Found says whether it was a hit, and AreaPath then holds the directory. ShowNotFound is the
 * message for a miss and waits for ENTER. Output steps are followed by CheckIo with a site number
 * of their own, which tells one failing step from another.
 */
#include "areas/archive_search.h"

#include "areas/area_line.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/sysop_note.h"
#include "services/text_stream.h"

namespace {

TextStream Probe;

void WriteLine(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, site);
}

// Opening the probe is the whole test: nothing is read from the archive.
bool ArchiveIsIn(const ShortString<255>& area_path) {
  ShortString<255> path = area_path;
  path.Append(Door.ArchiveName.view());
  path.Append(".ZIP");
  Bind(Probe, path.view());
  OpenRead(Probe);
  if (TakeIoResult() != 0) return false;
  Close(Probe);
  // The result of the close is taken and ignored: the archive opened, and that settles the answer.
  TakeIoResult();
  return true;
}

}  // namespace

// Door.AreaFile is opened but not bound here, so it must be bound to its path before the call, and
// Door.ArchiveName must be set.
void SearchAreas() {
  WriteText(StandardOutput, "          Now searching for the file");
  EndStatement(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0010);
  OpenRead(Door.AreaFile);
  if (const int error = TakeIoResult(); error != 0) {
    char host[1024];
    TellSysop("%s (%s): %s: the caller was told to inform the sysop; exit status 1",
              AreaControlFile, HostPathForSysop(AreaControlFile, host, sizeof host),
              IoErrorMeaning(error));
    WriteLineEnd(StandardOutput);
    CheckIo(kArchiveSearchSegment, 0x0020);
    WriteLine("Please Inform Sysop, VEDEZIDA.CTL missing", 0x0030);
    WriteLine("   ## Program Aborted - Exit Code 1 ##", 0x0040);
    StopDoor(1);
  }
  // Cleared first, since a hit left from an earlier search would end the loop before its first
  // area.
  Door.Found = false;
  AreaLine line;
  // The search opens archives and changes no directory: each directory on
  // the way (the drive's root, FILES) is checked once for the whole search.
  dos::CurrentPlatform().BeginDirectoryPass();
  for (;;) {
    // The answer is held until CheckIo has dealt with any error from the test itself.
    bool at_end = AtEnd(Door.AreaFile);
    CheckIo(kArchiveSearchSegment, 0x0050);
    if (at_end || Door.Found) break;
    if (!ReadAreaLine(Door.AreaFile, line)) continue;
    // Overwritten for each area, so after a miss it holds the last directory tried.
    AreaDirectoryPath(line, Door.AreaPath);
    bool present = ArchiveIsIn(Door.AreaPath);
    // An archive in an area closed to this caller earns a dot like an absent one, and the search
    // goes on, as a later area may offer the same name.
    if (present && AreaOpenTo(line, Door.UserLevel)) {
      Door.Found = true;
    } else {
      WriteChar(StandardOutput, '.');
      EndStatement(StandardOutput);
      CheckIo(kArchiveSearchSegment, 0x0060);
    }
  }
  // Both ways out of the loop lead here, so the directory pass begun above is ended on a hit and
  // on a miss.
  dos::CurrentPlatform().EndDirectoryPass();
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0070);
}

void ShowNotFound() {
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0110);
  WriteText(StandardOutput, "          Sorry,  the file ");
  WriteText(StandardOutput, Door.ArchiveName.view());
  WriteText(StandardOutput, ".ZIP was not found on the disk");
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0120);
  WriteLine("          If this is the correct name then please inform the sysop of the", 0x0130);
  WriteLine("          problem.  If this was not the correct name then please feel", 0x0140);
  WriteLine("          free to try again.", 0x0150);
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0160);
  WriteText(StandardOutput, "Press [ENTER] ");
  EndStatement(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0170);
  SkipLine(StandardInput);
  CheckIo(kArchiveSearchSegment, 0x0180);
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x0190);
  WriteLineEnd(StandardOutput);
  CheckIo(kArchiveSearchSegment, 0x01A0);
}
