// The door on a scratch board: options, drop file, menus, the menu loop,
// the end of the caller's input, breaks and failing output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "support/crlf_lines.h"

namespace quarlo_test {
namespace {

// The ANSI screen opens by clearing to black and setting bright cyan on blue, and ends by
// resetting the colours before the prompt. The box menu opens with a code page 437 corner and
// line. Tests need only these few bytes to tell the screens apart.
const std::string kAnsiStart = "\x1b[40m\x1b[2J\x1b[0;1;36;44m";
const std::string kAnsiEnd = "\x1b[0m\r\n Choice: ";
const std::string kBoxStart = "\xDA\xC4\xC4";

// With /q or /r, mode 2 gives the ANSI screen, so the plain menu here shows that without
// parameters the drop file's mode does not choose the screen.
TEST(DoorSpineTest, NoParametersWritesUsageAndThePlainMenu) {
  DoorBoard board(/*mode=*/2);
  RunResult r = board.Door({}, "q\r\n");
  EXPECT_EQ(r.out, kUsageText + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

// Mode 0 is plain, 2 is ANSI, and 1 is a box unless /q is given, which makes it ANSI. Mode 1
// therefore shows whether an argument was taken as /q: "-q", "/qx" and "q" are not, and /q still
// counts after /r. A mode outside 0 to 2 ends the door with no output and exit code 0.
TEST(DoorSpineTest, DisplayModeChoosesTheScreen) {
  struct Case {
    std::vector<std::string> args;
    std::string mode;
    std::string starts;  // empty: no screen at all
  } cases[] = {
      {{"/q"}, "0", "\r\n                  -= Quarlo =-"},
      {{"/q"}, "1", kAnsiStart},
      {{"/Q"}, "2", kAnsiStart},
      {{"/r"}, "1", kBoxStart},
      {{"/R"}, "2", kAnsiStart},
      {{"-q"}, "1", kBoxStart},
      {{"/r", "/q"}, "1", kAnsiStart},
      {{"/qx"}, "1", kBoxStart},
      {{"q"}, "1", kBoxStart},
      {{"/r"}, "-1", ""},
      {{"/r"}, "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " mode " + c.mode);
    DoorBoard board;
    board.Write("DORINFO1.DEF", DropFileWith(c.mode, "10"));
    RunResult r = board.Door(c.args, "q\r\n");
    EXPECT_EQ(r.exit_code, 0);
    // rfind from position 0 can match only at the start, so this is a prefix test. An empty prefix
    // matches any output, which is why the silent modes need the check below.
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out.substr(0, 60);
    if (c.starts.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(DoorSpineTest, BoxMenuIsAFrameOf58Columns) {
  DoorBoard board(1);
  RunResult r = board.Door({"/r"}, "q\r\n");
  std::vector<std::string> lines = CrLfLines(r.out);
  // There are 18 frame lines and then the prompt, which has no line end but counts as a line. The
  // loop and the checks after it index up to 18, so a wrong count must stop the test here.
  ASSERT_EQ(lines.size(), 19u);
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].size(), 58u);
    const char* left = i == 0 ? "\xDA" : i == 17 ? "\xC0" : "\xB3";
    const char* right = i == 0 ? "\xBF" : i == 17 ? "\xD9" : "\xB3";
    EXPECT_EQ(lines[i].substr(0, 1), left);
    // Column 57 is the last of 58, so the rest of the string must be exactly the one border byte.
    EXPECT_EQ(lines[i].substr(57), right);
  }
  EXPECT_EQ(lines[1],
            "\xB3                   \xB0\xB1\xB2 Quarlo \xB2\xB1\xB0                       \xB3");
  EXPECT_EQ(lines[3], "\xB3  Support: RBBS-PC  : (1:105/710) (555)014-2737         \xB3");
  EXPECT_EQ(lines[11], "\xB3  (F)ile Listing                   (E) Self Extracting  \xB3");
  EXPECT_EQ(lines[18], " Choice: ");
}

TEST(DoorSpineTest, AnsiMenuFramesAndContacts) {
  DoorBoard board(2);
  RunResult r = board.Door({"/r"}, "q\r\n");
  EXPECT_EQ(r.out.rfind(kAnsiStart, 0), 0u);
  // The subtraction below is unsigned: on output shorter than the ending it would wrap round and
  // substr would throw.
  ASSERT_GE(r.out.size(), kAnsiEnd.size());
  EXPECT_EQ(r.out.substr(r.out.size() - kAnsiEnd.size()), kAnsiEnd);
  EXPECT_EQ(Count(r.out, "\r\n"), 23);
  // These 20 line ends sit between a cursor save and restore. The other three of the 23 are the
  // one before the prompt, the one after the QuickBBS contact line and the one in the bottom
  // border, each matched by its own check here.
  EXPECT_EQ(Count(r.out, "\x1b[40m\x1b[s\r\n\x1b[u"), 20);
  EXPECT_NE(r.out.find("\x1b[u\x1b[44m(555)014-2737 - 1:105/710       \x1b[1m\xBA"),
            std::string::npos);
  EXPECT_NE(r.out.find("QuickBBS: (555)014-2738 - 1:105/711       \x1b[1m\xBA\x1b[40m\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("SEA'a style ARC"), std::string::npos);
  // The corner and ten bars fill 11 columns. Going up one row, taking a line end and moving 11
  // right brings the cursor back to just after them, so the border continues on the same row.
  EXPECT_NE(r.out.find("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\x1b[40m\x1b[A\r\n\x1b[11C"),
            std::string::npos);
}

TEST(DoorSpineTest, MenuLoopTakesTheFirstCharacterOfALine) {
  struct Case {
    const char* name;
    // A std::string with an explicit length lets the CR NUL case carry its NUL bytes; a plain
    // literal would be cut at the first one.
    std::string input;
    // One menu is shown for each line read, the one that quits included: x, Y and q make three.
    // The output must be these menus and nothing else, so the door does not echo what is typed.
    int menus;
  } cases[] = {
      {"q ends at once", "q\r\n", 1},
      {"quit", "quit\r\n", 1},
      {"empty line", "\r\nQ\r\n", 2},
      {"leading space", " q\r\nq\r\n", 2},
      {"no menu letter", "x\r\nY\r\nq\r\n", 3},
      {"F without QuickBBS", "f\r\nq\r\n", 2},
      {"LF line ends", "x\nq\n", 2},
      {"CR alone", "x\rq\r", 2},
      {"CR NUL", std::string("x\r\0q\r\0", 6), 2},
      {"a letter kept over an empty line", "x\r\n\r\nq\r\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorBoard board(0);
    RunResult r = board.Door({"/r"}, c.input);
    EXPECT_EQ(r.exit_code, 0);
    std::string expected;
    for (int i = 0; i < c.menus; ++i) expected += kPlainMenu;
    EXPECT_EQ(r.out, expected);
  }
}

TEST(DoorSpineTest, EndOfInputEndsTheDoorAsQuitDoes) {
  for (std::string input : {"", "x", "x\r\n", "\x1a", "x\r\n\x1aq\r\n"}) {
    SCOPED_TRACE(input);
    DoorBoard board(0);
    RunResult r = board.Door({"/r"}, input);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    // A finished line "x" brings a second menu, while an unfinished one ends the door at the
    // first. In the last input 0x1A ends the input after the second menu; taken as an ordinary
    // character it would have brought a third.
    int menus = input.find('\n') != std::string::npos ? 2 : 1;
    std::string expected;
    for (int i = 0; i < menus; ++i) expected += kPlainMenu;
    EXPECT_EQ(r.out, expected);
  }
}

// All cases run with /r, where modes 0, 1 and 2 each give a different screen, so the opening bytes
// tell which mode was read. A file that ends before the mode counts as mode 0. The mode is kept in
// 16 bits: 65537 - 65536 = 1.
TEST(DoorSpineTest, DropFileReading) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string starts;
  } cases[] = {
      {"mode with trailing text", DropFileWith("1 BOX", "10"), kBoxStart},
      {"mode with leading blanks", DropFileWith(" \t1", "10"), kBoxStart},
      {"LF line ends", DropFileWith("1", "10", "\n"), kBoxStart},
      {"blank line 10 takes line 11", DropFileWith("", "1"), kBoxStart},
      {"fewer lines", "A\r\nB\r\n", "\r\n                  -= Quarlo"},
      {"empty file", "", "\r\n                  -= Quarlo"},
      {"65537 is 1", DropFileWith("65537", "10"), kBoxStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorBoard board;
    board.Write("DORINFO1.DEF", c.bytes);
    RunResult r = board.Door({"/r"}, "q\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out.substr(0, 40);
  }
}

// The report is the whole output and its number is also the exit code. The second half of the
// address tells which step failed: 0010 opening the file, 0030 the mode, 0040 the level.
// 4294967296 is 2^32, the first value too large for 32 bits.
TEST(DoorSpineTest, DropFileErrorsGiveTheRuntimeReport) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no drop file
    int error;
    std::string report;
  } cases[] = {
      {"missing", "", 2, "Runtime error 002 at 0003:0010.\r\n"},
      {"word before the mode", DropFileWith("ANSI 2", "10"), 106,
       "Runtime error 106 at 0003:0030.\r\n"},
      {"bad level", DropFileWith("1", "10x"), 106, "Runtime error 106 at 0003:0040.\r\n"},
      {"level too large for 32 bits", DropFileWith("1", "4294967296"), 106,
       "Runtime error 106 at 0003:0040.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DoorBoard would write a drop file of its own, and the "missing" case needs a board without
    // one.
    ScratchBoard board;
    if (!c.bytes.empty()) board.Write("DORINFO1.DEF", c.bytes);
    RunOptions options;
    options.args = {"/r"};
    options.input = "q\r\n";
    RunResult r = board.RunDoor(options);
    EXPECT_EQ(r.out, c.report);
    EXPECT_EQ(r.exit_code, c.error);
  }
}

TEST(DoorSpineTest, DropFileIsTakenFromTheStartDirectoryCaseBlind) {
  DoorBoard board;
  board.MakeDir("bbs/doors");
  board.Write("bbs/doors/dorinfo1.def", DropFileWith("1", "10"));
  RunOptions options;
  options.args = {"/r"};
  options.input = "q\r\n";
  options.cwd = "bbs/doors";
  RunResult r = board.RunDoor(options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind(kBoxStart, 0), 0u);
}

TEST(DoorSpineTest, SignalsWhileTheDoorWaitsForTheCaller) {
  // A break stops with 255; the board's hang-up is the end of the caller's
  // input, which ends the door quietly.
  struct Case {
    int signal;
    int exit_code;
  } cases[] = {{SIGINT, 255}, {SIGHUP, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    DoorBoard board(0);
    RunOptions options;
    options.args = {"/r"};
    options.input = "x\r\n";
    // The signal comes only after "x" has been sent, so both menus are expected even when the exit
    // code is 255.
    options.signal_after_input = c.signal;
    RunResult r = board.RunDoor(options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, kPlainMenu + kPlainMenu);
  }
}

TEST(DoorSpineTest, FailingStandardOutputStopsWithAnError) {
  // Writes to /dev/full fail for want of space, and writes to a closed descriptor fail at once.
  // Neither leaves a report to read, so only the exit code is checked, and only as above 100.
  for (Output output : {Output::kDevFull, Output::kClosed}) {
    DoorBoard board(0);
    RunOptions options;
    options.args = {"/r"};
    options.input = "x\r\nq\r\n";
    options.output = output;
    RunResult r = board.RunDoor(options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_GT(r.exit_code, 100) << "the report's number is the exit code";
  }
}

TEST(DoorSpineTest, RedirectedOutputGetsTheSameBytes) {
  DoorBoard board(0);
  RunOptions options;
  options.args = {"/r"};
  options.input = "x\r\nq\r\n";
  options.output = Output::kFile;
  RunResult r = board.RunDoor(options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kPlainMenu + kPlainMenu);
}

TEST(DoorSpineTest, BoardFilesThatAreNoPlainFilesNeverBlock) {
  // Opening a FIFO for reading waits for a writer; the door serves only
  // plain files, so each is what a missing file would be.
  struct Case {
    const char* fifo;  // below the board root
    std::vector<std::string> args;
    std::string input;
    std::string shows;
    int exit_code;
  } cases[] = {
      {"DORINFO1.DEF", {"/r"}, "q\r\n", "Runtime error 005 at 0003:0010.\r\n", 5},
      {"VEDEZIDA.CTL", {"/r"}, "v\r\nGAMES\r\n", "Please Inform Sysop, VEDEZIDA.CTL missing", 1},
      {"A/FIFO.ZIP",
       {"/r"},
       "v\r\nFIFO\r\n\r\nq\r\n",
       "Sorry,  the file FIFO.ZIP was not found",
       0},
      {"A/FILES.BBS",
       {"/q"},
       "f\r\n1\r\n",
       "MISSING C:\\A\\FILES.BBS!! Please notify the sysop.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    DoorBoard board(0);
    board.Write("VEDEZIDA.CTL", "C:\\A 0 Files\r\n");
    board.MakeDir("A");
    std::string fifo = board.Path(c.fifo);
    // mkfifo fails on a name that exists, and the drop file and control file are already there.
    // For the other names unlink does nothing, so its result is not looked at.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    RunOptions options;
    // A door stuck opening the FIFO would wait for good; the limit turns that into a failed
    // timed_out check.
    options.timeout_seconds = 20;
    RunResult r = board.Door(c.args, c.input, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

TEST(DoorSpineTest, StartOutsideEveryDriveIsASetUpError) {
  DoorBoard board(0);
  board.MakeDir("drive");
  RunOptions options;
  options.args = {"/r"};
  options.input = "q\r\n";
  // Drive C is a subdirectory while the door starts in the board's root above it, so the start
  // directory has no DOS path. Such errors go to stderr and leave the caller's output empty,
  // unlike the runtime reports.
  options.env = {{"QUARLO_DRIVE_C", board.Path("drive")}};
  RunResult r = board.RunDoor(options);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("quarlo:"), std::string::npos);

  options.env = {{"QUARLO_DRIVE_C", board.Path("no-such-dir")}};
  r = board.RunDoor(options);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
}

}  // namespace
}  // namespace quarlo_test
