#include "areas/file_area_listing.h"

#include "areas/area_line.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "dos/dos_error.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/sysop_note.h"
#include "services/text_stream.h"

namespace {

TextStream Listing;

void EndLine(uint16_t site) {
  WriteLineEnd(StandardOutput);
  CheckIo(kFileAreaListingSegment, site);
}

void Prompt(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  EndStatement(StandardOutput);
  CheckIo(kFileAreaListingSegment, site);
}

// Writes the list of open areas; returns how many lines were read and
// whether any area was shown.
int ShowAreaList(bool* any_shown) {
  OpenRead(Listing);
  CheckIo(kFileAreaListingSegment, 0x0020);
  int number = 0;
  *any_shown = false;
  AreaLine line;
  for (;;) {
    bool at_end = AtEnd(Listing);
    CheckIo(kFileAreaListingSegment, 0x0030);
    if (at_end) break;
    ++number;
    if (ReadAreaLine(Listing, line) && AreaOpenTo(line, Door.UserLevel)) {
      *any_shown = true;
      WriteText(StandardOutput, "[");
      WriteNumber(StandardOutput, number, 3);
      WriteText(StandardOutput, "] ");
      WriteText(StandardOutput, line.Description.view());
      EndLine(0x0040);
    }
  }
  return number;
}

// Reads the control file again up to the chosen area. The area counts as
// chosen only when it is one the list showed: an area line open to the
// caller. Areas are counted as the list counts them, so the directory is
// the one of the line the caller saw.
bool FindShownArea(int chosen, AreaLine& line) {
  OpenRead(Listing);
  CheckIo(kFileAreaListingSegment, 0x0050);
  bool is_area = false;
  for (int number = 1; number <= chosen; ++number) {
    bool at_end = AtEnd(Listing);
    CheckIo(kFileAreaListingSegment, 0x0060);
    if (at_end) return false;
    is_area = ReadAreaLine(Listing, line);
  }
  return is_area && AreaOpenTo(line, Door.UserLevel);
}

}  // namespace

void ListFileArea() {
  for (int i = 0; i < 5; ++i) EndLine(0x0010);
  Bind(Listing, AreaControlFile);

  AreaLine chosen_line;
  for (;;) {
    bool any_shown = false;
    int area_count = ShowAreaList(&any_shown);
    if (!any_shown) {
      // No answer could be accepted: asking would hold the caller for ever.
      Close(Listing);
      CheckIo(kFileAreaListingSegment, 0x0070);
      WriteText(StandardOutput, "          No file areas are open to you.");
      EndLine(0x0080);
      // The next menu clears the screen: the caller reads this first.
      EndLine(0x0140);
      Prompt("Hit [Enter] to continue", 0x0150);
      SkipLine(StandardInput);
      CheckIo(kFileAreaListingSegment, 0x0160);
      return;
    }
    Prompt("Which file area to list: ", 0x0090);
    int16_t chosen = static_cast<int16_t>(ReadNumber(StandardInput));
    int result = TakeIoResult();
    SkipLine(StandardInput);
    CheckIo(kFileAreaListingSegment, 0x00A0);
    if (result != 0 && result != dos::kInvalidNumber)
      ErrorStop(result, kFileAreaListingSegment, 0x00B0);
    if (result == 0 && chosen >= 1 && chosen <= area_count && FindShownArea(chosen, chosen_line)) {
      break;
    }
    // With the caller's input ended the list would only come back.
    if (InputEnded(StandardInput)) StopDoor(0);
  }
  Close(Listing);
  CheckIo(kFileAreaListingSegment, 0x00C0);

  ShortString<255> list_path;
  AreaDirectoryPath(chosen_line, list_path);
  list_path.Append("FILES.BBS");
  Bind(Listing, list_path.view());
  OpenRead(Listing);
  if (const int error = TakeIoResult(); error != 0) {
    char host[1024];
    TellSysop("MISSING %s (%s): %s: F on this area ends the door; exit status 1", list_path.c_str(),
              HostPathForSysop(list_path.c_str(), host, sizeof host), IoErrorMeaning(error));
    WriteText(StandardOutput, "MISSING ");
    WriteText(StandardOutput, list_path.view());
    WriteText(StandardOutput, "!! Please notify the sysop.");
    EndLine(0x00D0);
    StopDoor(1);
  }
  Close(Listing);
  CheckIo(kFileAreaListingSegment, 0x00E0);

  Prompt("Do you want continuous (non-paused) output? ", 0x00F0);
  uint8_t answer = ReadChar(StandardInput);
  SkipLine(StandardInput);
  CheckIo(kFileAreaListingSegment, 0x0100);

  ShortString<255> tail;
  tail.Set(" /C TYPE ");
  tail.Append(list_path.view());
  if (answer == 'n' || answer == 'N') tail.Append(" | MORE");
  RunCommand(CommandInterpreter, tail.view());

  EndLine(0x0110);
  Prompt("Hit [Enter] to continue", 0x0120);
  SkipLine(StandardInput);
  CheckIo(kFileAreaListingSegment, 0x0130);
}
