// What both programs share: the archive named on the command line (missing,
// no ZIP, a drive map that cannot start) and the door's command through
// the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runs.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "zip_builder.h"

namespace zip_test {
namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;

TEST_F(ProgramsTest, MissingOrBadArchives) {
  board_.Write("FILES/TEXT.ZIP", "This is no ZIP at all\r\n");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {"pkzip", {"-V", "C:\\FILES\\NOPE"}, "PKZIP: C:\\FILES\\NOPE.ZIP: file not found\r\n", 2},
      {"pkunzip", {"-c", "C:\\FILES\\NOPE"}, "PKUNZIP: C:\\FILES\\NOPE.ZIP: file not found\r\n", 2},
      {"pkzip", {"-V", "C:\\NODIR\\NOPE"}, "PKZIP: C:\\NODIR\\NOPE.ZIP: path not found\r\n", 2},
      {"pkzip", {"-V", "Q:\\NOPE"}, "PKZIP: Q:\\NOPE.ZIP: invalid drive\r\n", 2},
      {"pkzip", {"-V", "C:\\FILES\\TEXT"}, "PKZIP: C:\\FILES\\TEXT.ZIP: not a ZIP file\r\n", 2},
      {"pkunzip", {"-o", "C:\\FILES"}, "PKUNZIP: C:\\FILES.ZIP: file not found\r\n", 2},
      {"pkzip",
       {"-a", "C:\\FILES\\NEW"},
       "PKZIP: option -a is not supported; only -V (list) is\r\n",
       3},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram(board_, c.program, c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.args);
  }
}

// A board whose drive map cannot be started is the sysop's problem: it is
// told on standard error, in the wording every program of ours uses, and
// the caller's screen stays clean.
TEST_F(ProgramsTest, ABadDriveMapIsASetUpErrorOnStandardError) {
  board_.MakeDir("ELSEWHERE");
  board_.MakeDir("HERE");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string drive_c;
    const char* said;
  } cases[] = {
      {"pkzip", {"-V", "C:\\GAMES"}, "/nonexistent/board", "PKZIP: drive map: "},
      {"pkunzip", {"-c", "C:\\GAMES"}, "/nonexistent/board", "PKUNZIP: drive map: "},
      {"pkunzip", {"C:\\GAMES"}, board_.Path("ELSEWHERE"), "which lies outside every mapped drive"},
  };
  for (const Case& c : cases) {
    RunOptions options = Options(c.args, "HERE", "");
    options.env = {{"QUARLO_DRIVE_C", c.drive_c}};
    RunResult r = board_.Run(Program(c.program), options);
    EXPECT_EQ(r.out, "") << c.program;
    EXPECT_EQ(r.exit_code, 2) << c.program;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST_F(ProgramsTest, TheDoorsCommandThroughTheInterpreter) {
  ASSERT_TRUE(HaveTool(quarlo_test::BuildDir() + "/quarlo-command")) << "quarlo-command not built";
  board_.Write("FILES/GAMES.ZIP",
               zip_test::BuildZip({TestMember::Stored("README.TXT", "hello\n")}));
  RunOptions options;
  RunResult r = board_.RunCommand("/C PKUNZIP -C C:\\FILES\\GAMES ", options);
  EXPECT_EQ(r.out, "hello\r\n");
  r = board_.RunCommand("/C PKZIP -V C:\\FILES\\GAMES", options);
  EXPECT_EQ(r.out.rfind("Searching ZIP: C:\\FILES\\GAMES.ZIP\r\n", 0), 0u) << r.out;
}

}  // namespace
}  // namespace zip_test
