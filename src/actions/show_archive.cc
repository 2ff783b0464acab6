/*
 * Shows the caller what is in the found ZIP by running outside programs whose output goes straight
 * to the screen. ShowArchive runs PKZIP for the directory; for choice D it goes on to
 * DisplayMembers, which asks two questions and builds a PKUNZIP tail from the answers. Both ways
 * end at the same wait for Enter.
 */
#include "actions/show_archive.h"

#include <string_view>

#include "actions/command_runner.h"
#include "actions/found_archive.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

void WriteLine(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  WriteLineEnd(StandardOutput);
  CheckIo(kShowArchiveSegment, site);
}

void WritePrompt(std::string_view text, uint16_t site) {
  WriteText(StandardOutput, text);
  EndStatement(StandardOutput);
  CheckIo(kShowArchiveSegment, site);
}

void RunListing() {
  // The one tail of the door without a blank in front.
  ShortString<255> base;
  ArchiveBase(base);
  CommandTail tail;
  tail.Set("/C PKZIP -V ");
  tail.Append(base.view());
  RunTail(tail);
}

void DisplayMembers() {
  WriteLine("Enter the filespec you wish to VIEW or [ENTER] for all files", 0x0010);
  WriteText(StandardOutput, "within ");
  WriteText(StandardOutput, Door.ArchiveName.view());
  WriteText(StandardOutput, ": ");
  EndStatement(StandardOutput);
  CheckIo(kShowArchiveSegment, 0x0020);
  ShortString<255> member_filespec;
  ReadText(StandardInput, member_filespec);
  SkipLine(StandardInput);
  CheckIo(kShowArchiveSegment, 0x0030);
  // The interpreter would take these as redirection or a pipe.
  if (member_filespec.view().find_first_of("<>|") != std::string_view::npos)
    member_filespec.Clear();

  WritePrompt("Paused? ([Y]/n)", 0x0040);
  // Holds one character at most, so "no" counts as "n"; SkipLine drops the rest of the line.
  ShortString<1> pause_answer;
  ReadText(StandardInput, pause_answer);
  SkipLine(StandardInput);
  CheckIo(kShowArchiveSegment, 0x0050);
  WriteLine("        Please turn on CAPTURE now!", 0x0060);
  WriteLine("        -------Begin Display-------", 0x0070);

  // Only n or N turns the pauses off; a bare Enter keeps them, as the prompt's capital Y promises.
  bool continuous = pause_answer.view() == "n" || pause_answer.view() == "N";
  ShortString<255> base;
  ArchiveBase(base);
  CommandTail tail;
  tail.Set(continuous ? " /C PKUNZIP -C " : " /C PKUNZIP -cm ");
  tail.Append(base.view());
  tail.Append(" ");
  // With the base C:\FILES\GAME and the answer *.TXT the tail is " /C PKUNZIP -cm C:\FILES\GAME
  // *.TXT". An empty filespec, typed or cleared above, names no member, and PKUNZIP then shows
  // them all.
  tail.Append(member_filespec.view());
  RunTail(tail);
  WriteLine("        --------End Display--------", 0x0080);
}

}  // namespace

void ShowArchive() {
  RunListing();
  if (Door.Choice.view() == "D") DisplayMembers();
  WritePrompt("         Press [ENTER] to contine: ", 0x0090);
  SkipLine(StandardInput);
  CheckIo(kShowArchiveSegment, 0x00A0);
}
