// Area directories that no DOS path could be: a |, < or > would reach the
// interpreter as a pipe or a redirection in the conversion commands and in
// the cleanup lines the nightly event runs. Such a line is no area.
#include <gtest/gtest.h>

#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

TEST(AreaPathsTest, ADirectoryHoldingAPipeOrARedirectionIsNoArea) {
  for (const char* bad : {"GAMES|ECHO", "GAMES>NUL", "GAMES<X", "GAMES\tX"}) {
    SCOPED_TRACE(bad);
    EchoBoard board;
    // The host has such a directory, with the ZIP in it.
    board.Write(std::string("FILES/") + bad + "/GAMES.ZIP", "PK");
    board.Write("VEDEZIDA.CTL", std::string("C:\\FILES\\") + bad +
                                    " 0 Bad\r\n"
                                    "C:\\FILES\\GAMES 0 Games\r\n");
    RunResult r = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // Found in the good area, with no dot for the line that is no area.
    EXPECT_NE(r.out.find(kFoundInFirstArea), std::string::npos) << r.out;
    for (const std::string& command : board.Commands()) {
      const std::string tail = command.substr(command.rfind('|') + 1);
      EXPECT_EQ(tail.find(bad), std::string::npos) << tail;
    }
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\n");

    RunOptions options;
    options.args = {"--check"};
    RunResult check = board.RunDoor(options);
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("problem  VEDEZIDA.CTL line 1: the directory holds |, <, > or a "
                             "tab, which no DOS path holds"),
              std::string::npos)
        << check.out;
  }
}

}  // namespace
}  // namespace quarlo_test
