// The board's files as the door reads them, on the fake platform: the drop
// file DORINFO1.DEF, and the area control file VEDEZIDA.CTL through both of
// its readers (the archive search and the F listing). The first byte picks
// the reader and the caller's level; the rest is the file. Whatever the
// file holds, the door must either go on or stop through its own exits.
#include <cstdint>
#include <string>

#include "areas/archive_search.h"
#include "areas/area_line.h"
#include "areas/file_area_listing.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "services/fake_platform.h"
#include "services/io_errors.h"

using quarlo_test::FakeExit;
using quarlo_test::FakePlatform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  FakePlatform& os = quarlo_test::InstallFakePlatform();
  Door = DoorState{};
  // Levels around the edges of 16 bits as well as ordinary ones.
  static const int16_t kLevels[] = {0, 10, -1, 32767};
  Door.UserLevel = kLevels[(selector >> 2) & 3];
  os.dirs.insert("\\FILES");
  os.files["C:\\FILES\\GAMES.ZIP"] = "PK";
  os.files["C:\\FILES\\FILES.BBS"] = "GAMES.ZIP  Games\r\n";
  try {
    switch (selector & 3) {
      case 0:
        os.tail = (selector & 0x10) ? "/q" : "/r";
        Door.QuickMode = (selector & 0x10) != 0;
        os.files["DORINFO1.DEF"] = file;
        ReadDropFile();
        break;
      case 1:
        os.files["VEDEZIDA.CTL"] = file;
        Door.ArchiveName.Set("GAMES");
        Bind(Door.AreaFile, AreaControlFile);
        SearchAreas();
        break;
      default:
        os.files["VEDEZIDA.CTL"] = file;
        // An area number, then the paused form, then the last Enter; an
        // area that is not shown brings the list back until input ends.
        os.console_input = (selector & 0x10) ? "1\r\nN\r\n\r\n" : "3\r\n2\r\nY\r\n\r\n";
        ListFileArea();
        break;
    }
  } catch (const FakeExit&) {
    // The door stopped as it may: a run-time error report or an exit code.
  }
  return 0;
}
