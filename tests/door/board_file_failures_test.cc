// The board's own files failing under the door: the area control file and
// the cleanup list that cannot be opened, and the locks that cannot be
// taken, each injected through the fake platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/cleanup_list.h"
#include "actions/convert_archive.h"
#include "areas/archive_search.h"
#include "areas/area_line.h"
#include "areas/file_area_listing.h"
#include "door/door_state.h"
#include "services/fake_platform.h"
#include "services/io_errors.h"

namespace quarlo_test {
namespace {

// A caller of level 10 asking for GAMES, found in C:\FILES.
FakePlatform& Board(const std::string& input = "") {
  FakePlatform& os = InstallFakePlatform();
  os.console_input = input;
  os.dirs.insert("\\FILES");
  os.files["VEDEZIDA.CTL"] = "C:\\FILES 0 Files\r\n";
  os.files["C:\\FILES\\GAMES.ZIP"] = "PK";
  os.files["C:\\FILES\\FILES.BBS"] = "GAMES.ZIP\r\n";
  Door = DoorState{};
  Door.UserLevel = 10;
  Door.Choice.Set("S");
  Door.ArchiveName.Set("GAMES");
  Door.AreaPath.Set("C:\\FILES\\");
  Door.StartDir.Set("C:\\");
  Bind(Door.AreaFile, AreaControlFile);
  return os;
}

// Runs `step` and returns the exit code it stopped with, or -1.
template <typename Step>
int StopsWith(Step step) {
  try {
    step();
  } catch (const FakeExit& e) {
    return e.code;
  }
  return -1;
}

TEST(BoardFileFailuresTest, AControlFileThatCannotBeOpened) {
  for (int error : {2, 3, 4, 5}) {
    SCOPED_TRACE(error);
    // The search says so in its own words and ends with exit code 1.
    FakePlatform& os = Board();
    os.open_errors["VEDEZIDA.CTL"] = error;
    EXPECT_EQ(StopsWith(SearchAreas), 1);
    EXPECT_EQ(os.console_output,
              "          Now searching for the file\r\n"
              "Please Inform Sysop, VEDEZIDA.CTL missing\r\n"
              "   ## Program Aborted - Exit Code 1 ##\r\n");
    EXPECT_EQ(os.direct_output, "");

    // The listing gives the run-time report with the error's number.
    FakePlatform& listing = Board();
    listing.open_errors["VEDEZIDA.CTL"] = error;
    EXPECT_EQ(StopsWith(ListFileArea), error);
    EXPECT_EQ(listing.direct_output,
              "Runtime error 00" + std::to_string(error) + " at 0008:0020.\r\n");
  }
}

TEST(BoardFileFailuresTest, TheCleanupList) {
  const std::string kLine = "DEL C:\\FILES\\GAMES.ARC\r\n";
  struct Case {
    const char* name;
    const char* existing;  // null: no list yet
    std::map<std::string, int> open_errors, lock_errors;
    int exit_code;  // -1: the door goes on
    std::string list;
    std::string report;
  } cases[] = {
      {"the lock cannot be taken",
       "DEL OLD.ARC\r\n",
       {},
       {{"KILLARCS.BAT", 5}},
       -1,
       "DEL OLD.ARC\r\n" + kLine,
       ""},
      {"no lock and no list yet", nullptr, {}, {{"KILLARCS.BAT", 5}}, -1, kLine, ""},
      {"access denied",
       "DEL OLD.ARC\r\n",
       {{"KILLARCS.BAT", 5}},
       {},
       5,
       "DEL OLD.ARC\r\n",
       "Runtime error 005 at 000A:0010.\r\n"},
      {"no free handle",
       nullptr,
       {{"KILLARCS.BAT", 4}},
       {},
       4,
       "",
       "Runtime error 004 at 000A:0010.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform& os = Board();
    if (c.existing != nullptr) os.files["KILLARCS.BAT"] = c.existing;
    os.open_errors = c.open_errors;
    os.lock_errors = c.lock_errors;
    EXPECT_EQ(StopsWith([] { AddCleanupEntry(".ARC"); }), c.exit_code);
    EXPECT_EQ(os.files["KILLARCS.BAT"], c.list);
    EXPECT_EQ(os.direct_output, c.report);
    EXPECT_EQ(os.open_handles(), 0);
  }
}

TEST(BoardFileFailuresTest, AnUnreadableCleanupListHoldsNoLine) {
  FakePlatform& os = Board();
  os.files["KILLARCS.BAT"] = "DEL C:\\FILES\\GAMES.ARC\r\n";
  EXPECT_TRUE(HoldsCleanupEntry(".ARC"));
  // A lock that cannot be taken does not keep the line from being read.
  os.lock_errors["KILLARCS.BAT"] = 5;
  EXPECT_TRUE(HoldsCleanupEntry(".ARC"));
  os.open_errors["KILLARCS.BAT"] = 5;
  EXPECT_FALSE(HoldsCleanupEntry(".ARC"));
  EXPECT_EQ(PendingError, 0);
  // So a GAMES.ARC already in the area is then another's file, and kept.
  os.files["C:\\FILES\\GAMES.ARC"] = "ARC";
  ConvertArchive();
  EXPECT_EQ(os.console_output,
            "\r\n          Sorry,  GAMES.ARC is already in the file area - not converted.\r\n"
            "\r\n                 Press [ENTER] to continue\r\n");
  EXPECT_EQ(os.executed, std::vector<std::string>{});
  EXPECT_EQ(os.open_handles(), 0);
}

TEST(BoardFileFailuresTest, AWorkLockThatCannotBeTakenLeavesTheConversionAsOneDoorDoesIt) {
  FakePlatform& os = Board("\r\n");
  os.open_errors["\\_$LHTMP.LCK"] = 5;
  EXPECT_EQ(StopsWith(ConvertArchive), -1);
  EXPECT_EQ(os.executed, (std::vector<std::string>{
                             "C:\\COMMAND.COM| /C ECHO Y >Y",
                             "C:\\COMMAND.COM| /C ECHO Y|DEL *.* >NUL",
                             "C:\\COMMAND.COM| /C PKUNZIP -o C:\\FILES\\GAMES",
                             "C:\\COMMAND.COM| /C PAK A /WA /C C:\\FILES\\GAMES.ARC",
                             "C:\\COMMAND.COM| /C ECHO Y|DEL *.* >NUL",
                         }));
  EXPECT_EQ(os.files["KILLARCS.BAT"], "DEL C:\\FILES\\GAMES.ARC\r\n");
  EXPECT_NE(os.console_output.find("Conversion complete, file is GAMES.ARC."), std::string::npos);
  EXPECT_EQ(os.console_output.find("Warning"), std::string::npos);
  EXPECT_EQ(os.dirs.count("\\_$LHTMP"), 0u);
  EXPECT_EQ(os.open_handles(), 0);
}

}  // namespace
}  // namespace quarlo_test
