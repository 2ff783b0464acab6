// PKUNZIP -c and -cm end to end: which members are typed, what the text
// leaves open on the caller's line, and the pauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runs.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace zip_test {
namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;

TEST_F(ProgramsTest, TypingFollowsTheFilespecs) {
  std::vector<TestMember> members = {
      TestMember::Stored("README.TXT", "read me\n"),
      TestMember::Stored("DOCS/GUIDE.TXT", "guide\n"),
      TestMember::Stored("GAME.EXE", "MZ"),
      TestMember::Stored("DOCS/", ""),
  };
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  struct Case {
    std::vector<std::string> filespecs;
    std::string out;
    int exit_code;
  } cases[] = {
      {{}, "read me\r\nguide\r\nMZ", 0},
      {{"*.txt"}, "read me\r\nguide\r\n", 0},
      {{"DOCS\\*.*"}, "guide\r\n", 0},
      {{"GAME.EXE", "README.*"}, "read me\r\nMZ", 0},
      {{"*.TXT", "NOPE.*"},
       "read me\r\nguide\r\nPKUNZIP: no file matching NOPE.* in C:\\FILES\\GAMES.ZIP\r\n",
       1},
      {{"GAME.E"}, "PKUNZIP: no file matching GAME.E in C:\\FILES\\GAMES.ZIP\r\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-c", "C:\\FILES\\GAMES"};
    args.insert(args.end(), c.filespecs.begin(), c.filespecs.end());
    RunResult r = RunProgram(board_, "pkunzip", args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.filespecs);
    EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.filespecs);
  }
}

// The door's frame line and menu follow the typed text: a title the text
// left open would swallow them, a colour left set would hide them.
TEST_F(ProgramsTest, TypingEndsWhatTheTextLeftOpen) {
  const std::string art = "\x1b[30;40m\x1b]0;x";
  board_.Write("FILES/ART.ZIP", zip_test::BuildZip({TestMember::Stored("ART.ANS", art)}));
  for (const char* option : {"-c", "-cm"}) {
    RunResult r = RunProgram(board_, "pkunzip", {option, "C:\\FILES\\ART", ""}, "", "");
    EXPECT_EQ(r.out, art + "\x1b\\\x1b[0m") << option;
    // Redirected away from the caller's line (another line named for it),
    // the text goes as it is.
    RunOptions options = Options({option, "C:\\FILES\\ART", ""}, "", "");
    options.env = {{"QUARLO_CALLER_LINE", "0:0"}};
    r = board_.Run(Program("pkunzip"), options);
    EXPECT_EQ(r.out, art) << option;
  }
}

TEST_F(ProgramsTest, PausedDisplayWaitsForTheCallersEnter) {
  std::string text = SomeText(60);
  board_.Write("FILES/NEWS.ZIP", zip_test::BuildZip({TestMember::Stored("NEWS.TXT", text)}));
  std::string lines = WithCrLf(text);
  auto upto = [&](int n) {  // the first n lines
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = lines.find("\r\n", at) + 2;
    return at;
  };
  const std::string pause = "-- More --\r          \r";
  std::string expected = lines.substr(0, upto(24)) + pause +
                         lines.substr(upto(24), upto(48) - upto(24)) + pause +
                         lines.substr(upto(48));
  RunResult r = RunProgram(board_, "pkunzip", {"-cm", "C:\\FILES\\NEWS", ""}, "", "\r\n\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected);
  // The caller gone after one page: no more pauses, and no hang.
  r = RunProgram(board_, "pkunzip", {"-CM", "C:\\FILES\\NEWS"}, "", "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, lines.substr(0, upto(24)) + pause + lines.substr(upto(24)));
  // The continuous form never pauses.
  r = RunProgram(board_, "pkunzip", {"-C", "C:\\FILES\\NEWS"}, "", "");
  EXPECT_EQ(r.out, lines);
}

// Members are typed a block at a time: a CR LF across the blocks stays one
// line end, bare LFs get their CR, and a page ends after its 24th line
// wherever the blocks are cut, Stored (the file's own blocks) or Deflated
// (zlib's).
TEST_F(ProgramsTest, LongMembersArePagedExactlyAcrossTheirBlocks) {
  std::string text;
  for (int i = 0; text.size() < 65000; ++i) text += "Line " + std::to_string(i) + " of the news\n";
  while (65535 - text.size() > 40) text += "short\r\n";
  text += std::string(65535 - text.size(), 'x') + "\r\n";  // CR at 65535, LF at 65536
  for (int i = 0; text.size() < 200000; ++i) text += (i % 3 ? "dos line\r\n" : "unix line\n");
  board_.Write("FILES/NEWS.ZIP",
               zip_test::BuildZip({TestMember::Stored("STORED.TXT", text),
                                   TestMember::Packed("DEFLATED.TXT", zip::kDeflated, 0,
                                                      zip_test::RawDeflate(text), text)}));
  const std::string lines = WithCrLf(text);
  const std::string pause = "-- More --\r          \r";
  std::string paged;
  int count = 0;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find("\r\n", at) + 2;
    paged += lines.substr(at, end - at);
    at = end;
    if (++count % 24 == 0 && at < lines.size()) paged += pause;
  }
  std::string keys;
  for (int i = 0; i < count / 24 + 1; ++i) keys += "\r\n";
  for (const char* member : {"STORED.TXT", "DEFLATED.TXT"}) {
    RunResult r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\NEWS", member});
    EXPECT_EQ(r.exit_code, 0) << member;
    EXPECT_TRUE(r.out == lines) << member;
    r = RunProgram(board_, "pkunzip", {"-cm", "C:\\FILES\\NEWS", member}, "", keys);
    EXPECT_EQ(r.exit_code, 0) << member;
    EXPECT_TRUE(r.out == paged) << member << ": " << r.out.size() << " bytes, " << paged.size()
                                << " expected";
  }
}

}  // namespace
}  // namespace zip_test
