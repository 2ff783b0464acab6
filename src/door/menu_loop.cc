#include "door/menu_loop.h"

#include <string_view>

#include "actions/convert_archive.h"
#include "actions/self_extractor.h"
#include "actions/show_archive.h"
#include "areas/archive_name_prompt.h"
#include "areas/archive_search.h"
#include "areas/area_line.h"
#include "areas/file_area_listing.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/options.h"
#include "dos/ascii_case.h"
#include "screens/menu_screens.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/text_stream.h"

namespace {

// In the order in which the loop compares them.
constexpr std::string_view kMenuLetters = "PDSQVLEF";

bool IsMenuLetter() {
  return Door.Choice.length == 1 &&
         kMenuLetters.find(Door.Choice.chars[0]) != std::string_view::npos;
}

void ShowMenu() {
  switch (Door.DisplayMode) {
    case 0:
      ShowPlainMenu();
      break;
    case 1:
      ShowBoxMenu();
      break;
    case 2:
      ShowAnsiMenu();
      break;
    default:
      break;  // no screen, but the caller's line is still read
  }
}

void ReadChoice() {
  Door.Choice.Set("Y");
  while (!IsMenuLetter()) {
    ShowMenu();
    // An empty line leaves Choice as it was.
    ShortString<1> typed;
    ReadText(StandardInput, typed);
    if (!typed.empty()) Door.Choice = typed;
    SkipLine(StandardInput);
    CheckIo(kMenuLoopSegment, 0x0010);
    UpcaseChoice();
    // Once the caller's input has ended no answer can come: the menu would
    // only repeat, so the door ends as for Q.
    if (!IsMenuLetter() && InputEnded(StandardInput)) StopDoor(0);
  }
}

void ServeArchiveRequest() {
  PromptArchiveName();
  SearchAreas();
  std::string_view choice = Door.Choice.view();
  if (!Door.Found) {
    ShowNotFound();
  } else if (choice == "E") {
    MakeSelfExtractor();
  } else if (choice == "V" || choice == "D") {
    ShowArchive();
  } else if (choice == "S" || choice == "P" || choice == "L") {
    ConvertArchive();
  }
  // An error of this close stays pending for the next check, after the
  // first line of the next menu.
  Close(Door.AreaFile);
}

}  // namespace

void UpcaseChoice() {
  char c = Door.Choice.empty() ? ' ' : Door.Choice.chars[0];
  c = dos::UpcaseLetter(c);
  Door.Choice.Set(std::string_view(&c, 1));
}

void RunDoor() {
  StartServices();
  ParseOptions();
  CurrentDir(0, Door.StartDir);
  ReadDropFile();
  for (;;) {
    Bind(Door.AreaFile, AreaControlFile);
    ReadChoice();
    char choice = Door.Choice.chars[0];
    if (choice == 'Q') StopDoor(0);
    if (choice == 'F') {
      if (Door.QuickMode) ListFileArea();
      continue;
    }
    ServeArchiveRequest();
  }
}
