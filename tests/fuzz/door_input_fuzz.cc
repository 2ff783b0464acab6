// The caller's keys to the whole door on the fake platform: the menu, the
// name prompt, the F listing's questions and every pause. The first byte
// sets the board (QuickBBS or RBBS-PC, display mode, the caller's level);
// the rest is what the caller types. The door may end only through its own
// exits, and once the input has ended it must end rather than ask again.
// Whatever was typed, the commands the door starts use the interpreter's
// redirection and pipes only where the door's own commands do: a caller's
// `<`, `>` or `|` never reaches a command line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/door_state.h"
#include "door/menu_loop.h"
#include "services/fake_platform.h"

using quarlo_test::FakeExit;
using quarlo_test::FakePlatform;

namespace {

std::string DropFile(int mode, int level) {
  std::string text;
  for (const char* line : {"FUZZ BOARD", "JOHN", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JANE",
                           "DOE", "SPRINGFIELD"}) {
    text += std::string(line) + "\r\n";
  }
  return text + std::to_string(mode) + "\r\n" + std::to_string(level) + "\r\n30\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t board = data[0];
  FakePlatform& os = quarlo_test::InstallFakePlatform();
  Door = DoorState{};
  os.tail = (board & 1) ? "/Q" : "/r";
  os.files["DORINFO1.DEF"] = DropFile((board >> 1) & 3, (board & 8) ? 100 : 5);
  os.dirs.insert("\\FILES");
  os.dirs.insert("\\PRIVATE");
  os.files["VEDEZIDA.CTL"] =
      "C:\\FILES 0 Games for all\r\n"
      "\r\n"
      "C:\\PRIVATE 50 Sysop's own\r\n";
  for (const char* name : {"C:\\FILES\\GAMES.ZIP", "C:\\PRIVATE\\SECRET.ZIP"})
    os.files[name] = "PK";
  os.files["C:\\FILES\\FILES.BBS"] = "GAMES.ZIP  Games\r\n";
  os.files["C:\\PRIVATE\\FILES.BBS"] = "SECRET.ZIP  Hidden\r\n";
  os.console_input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    RunDoor();
  } catch (const FakeExit&) {
    // Every way out of the door ends here; RunDoor never returns.
  }
  for (const std::string& executed : os.executed) {
    // "program|tail", as the fake records it
    std::string command = executed.substr(executed.find('|') + 1);
    for (std::string_view own : {" >Y", "|DEL *.* >NUL", " | MORE", " > NUL:", " >NUL"}) {
      for (size_t at; (at = command.find(own)) != std::string::npos;) command.erase(at, own.size());
    }
    if (command.find_first_of("<>|") != std::string::npos) std::abort();
  }
  return 0;
}
