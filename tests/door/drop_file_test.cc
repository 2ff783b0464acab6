// The drop file DORINFO1.DEF as boards write it: the display mode on line
// 10, the security level on line 11, and what callers typed on the lines
// before them.
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_state.h"
#include "services/fake_platform.h"
#include "services/io_errors.h"

namespace quarlo_test {
namespace {

// Nine lines of board and caller, the city on line 9, then mode and level.
std::string DropFile(const std::string& city, const std::string& mode, const std::string& level,
                     const std::string& line_end) {
  std::string text;
  for (const char* line :
       {"MY BOARD", "JOHN", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JANE", "DOE"}) {
    text += std::string(line) + line_end;
  }
  return text + city + line_end + mode + line_end + level + line_end + "30" + line_end;
}

FakePlatform& BoardWithDropFile(const std::string& bytes) {
  FakePlatform& os = InstallFakePlatform();
  os.tail = "/r";
  os.files["DORINFO1.DEF"] = bytes;
  Door = DoorState{};
  return os;
}

TEST(DropFileTest, TheFirstLineEndRulesTheWholeFile) {
  struct Case {
    const char* name;
    std::string bytes;
    int mode, level;
  } cases[] = {
      {"CR LF", DropFile("Springfield", "1", "10", "\r\n"), 1, 10},
      {"LF alone", DropFile("Springfield", "1", "10", "\n"), 1, 10},
      {"CR alone", DropFile("Springfield", "1", "10", "\r"), 1, 10},
      // A caller's line feeds in the city are text in a CR LF file, and
      // cannot put their own level on line 11.
      {"an LF in a field of a CR LF file", DropFile("Springfield\n0\n32767", "1", "10", "\r\n"), 1,
       10},
      {"an LF in a field of a CR file", DropFile("Springfield\n0\n32767", "1", "10", "\r"), 1, 10},
      // After an LF first line, LF ends the lines that end in CR LF too.
      {"LF first, CR LF after", "MY BOARD\n" + DropFile("x", "2", "7", "\r\n").substr(10), 2, 7},
      {"empty file", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardWithDropFile(c.bytes);
    ReadDropFile();
    EXPECT_EQ(Door.DisplayMode, c.mode);
    EXPECT_EQ(Door.UserLevel, c.level);
    EXPECT_EQ(PendingError, 0);
  }
}

TEST(DropFileTest, AFileThatCannotBeReadStopsWithItsErrorNumber) {
  struct Case {
    const char* name;
    int open_error, read_error;
    std::string report;
  } cases[] = {
      {"no such directory", 3, 0, "Runtime error 003 at 0003:0010.\r\n"},
      {"no free handle", 4, 0, "Runtime error 004 at 0003:0010.\r\n"},
      {"access denied", 5, 0, "Runtime error 005 at 0003:0010.\r\n"},
      {"read fault", 0, 161, "Runtime error 161 at 0003:0020.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform& os = BoardWithDropFile(DropFile("x", "1", "10", "\r\n"));
    if (c.open_error != 0) os.open_errors["DORINFO1.DEF"] = c.open_error;
    os.read_error = c.read_error;
    try {
      ReadDropFile();
      ADD_FAILURE() << "the door went on";
    } catch (const FakeExit& e) {
      EXPECT_EQ(e.code, c.open_error != 0 ? c.open_error : c.read_error);
    }
    EXPECT_EQ(os.direct_output, c.report);
  }
}

}  // namespace
}  // namespace quarlo_test
