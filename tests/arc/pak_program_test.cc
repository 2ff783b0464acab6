// PAK end to end: the built program started by the interpreter, as the
// door starts it, on a scratch board; its ARC-form archives (/C) read back
// by nomarch and SEA ARC, its own by unar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "arc/arc_format.h"
#include "arc_test_util.h"
#include "archive/little_endian.h"
#include "support/crlf_lines.h"
#include "support/scratch_board.h"

namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;

// The tests that call this start the program directly, while those that use RunCommand have the
// command interpreter find PAK by name.
std::string Pak() { return quarlo_test::BuildDir() + "/libexec/pak"; }

// The zone is fixed to UTC because the tests set file times as UTC seconds and compare them with
// literal DOS dates and times; in another zone the hours, and sometimes the day, would differ.
RunOptions InWork(const std::string& cwd = "WORK") {
  RunOptions options;
  options.cwd = cwd;
  options.timeout_seconds = 120;
  options.env = {{"TZ", "UTC"}};
  return options;
}

// Uses EXPECT, since an ASSERT cannot be used in a function that returns a value. Empty text
// passes and the caller must check for it: back() or lines[0] on an empty list is undefined.
std::vector<std::string> Lines(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "output not in CR LF lines: " << text;
  return quarlo_test::CrLfLines(text);
}

// Date and time stay in the packed DOS form of the header: year less 1980, month and day in one
// word; hour, minute and half the seconds in the other.
struct StoredMember {
  std::string name;
  uint16_t date, time;
};

// Walks from header to header, adding the packed size at offset 15 to reach the next, and checks
// that exactly the two bytes of the end mark remain. An archive with no members gives an empty
// list. A packed size that runs past the end makes substr throw, so a damaged chain cannot pass as
// a short one.
std::vector<StoredMember> Members(const std::string& archive) {
  std::vector<StoredMember> members;
  size_t at = 0;
  while (at + arc::kHeaderSize <= archive.size() && archive[at] == 0x1A && archive[at + 1] != 0) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(archive.data() + at);
    // The name is read up to its NUL within the 13-byte field at offset 2; the words at 19 and 21
    // are the date and the time.
    members.push_back(
        {std::string(archive.data() + at + 2), archive::Load16(h + 19), archive::Load16(h + 21)});
    at += arc::kHeaderSize + archive::Load32(h + 15);
  }
  EXPECT_EQ(archive.substr(at), std::string("\x1A\0", 2)) << "no end mark after the members";
  return members;
}

// Sets both access and modification time, in whole seconds. A failed ASSERT here leaves only this
// helper; the calling test runs on, though it is marked as failed.
void SetTime(const ScratchBoard& board, const std::string& rel, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, board.Path(rel).c_str(), times, 0), 0);
}

TEST(PakProgramTest, PacksThePlainFilesOfTheCurrentDirectory) {
  ARC_NEED_TOOL("/usr/bin/nomarch");
  ARC_NEED_TOOL("/usr/bin/arc");
  ARC_NEED_TOOL("/usr/bin/unar");
  ARC_NEED_TOOL("/usr/bin/lsar");
  // In `tail` the first /C belongs to the command interpreter; a second one, after PAK, asks for
  // the ARC form, which is what `arc_form` records.
  struct Case {
    const char* tail;
    const char* archive;
    bool arc_form;
  } cases[] = {
      {" /C PAK A /WA /C C:\\FILES\\GAMES.ARC", "FILES/GAMES.ARC", true},
      {" /C PAK A /WA C:\\FILES\\GAMES.PAK", "FILES/GAMES.PAK", false},
      // Case-blind; the extension added, the new name as the command gave it.
      {" /C pak a /wa /c c:\\files\\games", "FILES/games.ARC", true},
      {" /C pak a /wa c:\\files\\games", "FILES/games.PAK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // A new board for each case, so that the count of files in FILES at the end sees only this
    // case's archive.
    ScratchBoard board;
    board.MakeDir("FILES");
    board.MakeDir("WORK/SUBDIR");
    board.Write("WORK/SUBDIR/INNER.TXT", "left out");
    // The two long names shorten to the same stem, so their contents differ at the end to show
    // which file got ~1 and which ~2. The order here is the order expected in the listing and the
    // archive.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"LONGFI~1.TXT", std::string(5000, 'x') + "one"},
        {"LONGFI~2.TXT", std::string(5000, 'x') + "two"},
        {"README.TXT", "read me\r\n"},
        {"RUNS.BIN", std::string(3000, '\x90') + std::string(3000, 'a')},
    };
    board.Write("WORK/LongFileName1.txt", expected[0].second);
    board.Write("WORK/LongFileName2.txt", expected[1].second);
    board.Write("WORK/readme.txt", expected[2].second);
    board.Write("WORK/runs.bin", expected[3].second);
    // Neither the link nor the subdirectory may be packed: either would add to the six lines and
    // four members checked below.
    ASSERT_EQ(symlink("readme.txt", board.Path("WORK/link.txt").c_str()), 0);
    // 2012-09-19 14:21:08 UTC.
    SetTime(board, "WORK/readme.txt", 1348064468);

    RunResult r = board.RunCommand(c.tail, InWork());
    ASSERT_FALSE(r.timed_out);
    std::vector<std::string> lines = Lines(r.out);
    // One line for the archive, four for the members and one for the total.
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0].substr(0, 18), "Creating archive: ");
    EXPECT_EQ(lines[1].substr(0, 20), "Adding: LONGFI~1.TXT");
    // The two spaces after README.TXT belong to the check: the name is padded to the width of the
    // 12-character LONGFI~1.TXT, so the next column lines up.
    EXPECT_EQ(lines[3].substr(0, 20), "Adding: README.TXT  ");
    EXPECT_EQ(lines[5].substr(0, 21), "Total:  4 files      ");

    std::string archive = board.Read(c.archive);
    std::vector<StoredMember> members = Members(archive);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[2].name, "README.TXT");
    EXPECT_EQ(members[2].date, (32 << 9) | (9 << 5) | 19);
    // DOS time counts in steps of two seconds, so 14:21:08 is stored with 8 / 2 = 4 in the low
    // bits.
    EXPECT_EQ(members[2].time, (14 << 11) | (21 << 5) | 4);
    std::map<std::string, int> methods = arc_test::LsarMethods(board, c.archive);
    ASSERT_EQ(methods.size(), 4u);
    if (c.arc_form) {
      // Only what every ARC reader takes.
      for (const auto& [name, method] : methods) {
        EXPECT_TRUE(method == 2 || method == 3 || method == 4 || method == 8) << name << method;
      }
      arc_test::ExpectVerifiersRead(board, c.archive, expected);
    } else {
      // PAK's own method where it is smallest, as the listing line says.
      int method = methods["LONGFI~1.TXT"];
      EXPECT_TRUE(method == arc::kCrushed || method == arc::kDistilled) << method;
      // The spaces on both sides make the method name match as a whole word of the line.
      EXPECT_NE(lines[1].find(std::string(" ") + arc::MethodName(method) + " "), std::string::npos)
          << lines[1];
      EXPECT_EQ(arc_test::ExpectUnarReads(board, c.archive, expected), methods);
    }
    EXPECT_EQ(board.List("FILES").size(), 1u) << "a temporary file was left";
  }
}

TEST(PakProgramTest, AConvertedZipKeepsTheDatesOfItsMembers) {
  ARC_NEED_TOOL("/usr/bin/zip");
  // The door's conversion: PKUNZIP -o into the work directory, then PAK.
  ScratchBoard board;
  board.MakeDir("UPLOAD");
  board.MakeDir("WORK");
  board.Write("UPLOAD/GAME.EXE", std::string(20000, 'g'));
  board.Write("UPLOAD/README.TXT", "read me");
  SetTime(board, "UPLOAD/GAME.EXE", 631152000);     // 1990-01-01 00:00:00 UTC
  SetTime(board, "UPLOAD/README.TXT", 1348064468);  // 2012-09-19 14:21:08 UTC
  // zip runs in UTC too, so the DOS times it stores are those set above. -X leaves out the extra
  // fields, so the DOS stamp is what PKUNZIP has to restore.
  RunOptions zip = InWork("UPLOAD");
  zip.args = {"-q", "-X", board.Path("GAMES.ZIP"), "GAME.EXE", "README.TXT"};
  ASSERT_EQ(board.Run("/usr/bin/zip", zip).exit_code, 0);
  ASSERT_EQ(board.RunCommand(" /C PKUNZIP -o C:\\GAMES", InWork()).exit_code, 0);
  board.RunCommand(" /C PAK A /WA /C C:\\GAMES.ARC", InWork());
  std::vector<StoredMember> members = Members(board.Read("GAMES.ARC"));
  ASSERT_EQ(members.size(), 2u);
  // 1990 is 1980 + 10, hence 10 in the year bits; midnight packs to a time of 0.
  EXPECT_EQ(members[0].date, (10 << 9) | (1 << 5) | 1);
  EXPECT_EQ(members[0].time, 0);
  EXPECT_EQ(members[1].date, (32 << 9) | (9 << 5) | 19);
  EXPECT_EQ(members[1].time, (14 << 11) | (21 << 5) | 4);
}

TEST(PakProgramTest, AnEarlierArchiveIsReplacedNotAddedTo) {
  ScratchBoard board;
  board.MakeDir("WORK");
  board.Write("WORK/OLD.TXT", "stale");
  ASSERT_EQ(board.RunCommand(" /C PAK A /WA /C C:\\GAMES.ARC", InWork()).exit_code, 0);
  // With OLD.TXT gone from the directory, it could turn up in the second archive only if the first
  // had been added to.
  ASSERT_EQ(unlink(board.Path("WORK/OLD.TXT").c_str()), 0);
  board.Write("WORK/NEW.TXT", "fresh");
  // The archive in the current directory itself is no input.
  board.Write("WORK/SELF.ARC", "an earlier archive here");
  RunResult r = board.RunCommand(" /C PAK A /WA /C C:\\GAMES.ARC", InWork());
  std::vector<StoredMember> members = Members(board.Read("GAMES.ARC"));
  ASSERT_EQ(members.size(), 2u) << r.out;
  EXPECT_EQ(members[0].name, "NEW.TXT");
  EXPECT_EQ(members[1].name, "SELF.ARC");
  // SELF.ARC was packed like any other file while the output was elsewhere. Now it is the output,
  // so it must be left out of its own archive, and its plain text must give way to a real one.
  r = board.RunCommand(" /C PAK A /WA /C SELF.ARC", InWork());
  members = Members(board.Read("WORK/SELF.ARC"));
  ASSERT_EQ(members.size(), 1u) << r.out;
  EXPECT_EQ(members[0].name, "NEW.TXT");
}

TEST(PakProgramTest, AFailedWriteLeavesTheEarlierArchiveAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* shown;  // a control character never reaches the caller's screen
  } cases[] = {
      {"GAMES.PAK", "GAMES.PAK"},
      {"GAMES\x1b[2J.PAK", "GAMES?[2J.PAK"},
  };
  std::string noise;
  uint32_t x = 1;
  // Unsigned arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such a
  // generator repeat quickly. The 400000 bytes hardly pack, so the archive is sure to pass the
  // limit set below.
  for (int i = 0; i < 400000; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ScratchBoard board;
    board.MakeDir("FILES");
    board.MakeDir("WORK");
    board.Write(std::string("FILES/") + c.name, "the earlier archive");
    board.Write("WORK/NOISE.BIN", noise);
    // A file-size limit makes the disk "full" after 64 KB.
    RunOptions options = InWork();
    // An ignored signal stays ignored across exec, so a write past the limit fails with an error
    // PAK can report instead of killing it. "$0" is the program and "$1" the archive; exec puts
    // PAK in the shell's place, so the exit code is its own.
    options.args = {"-c", "trap '' XFSZ; ulimit -f 128; exec \"$0\" A /WA \"$1\"", Pak(),
                    std::string("C:\\FILES\\") + c.name};
    RunResult r = board.Run("/bin/sh", options);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              std::string("PAK: C:\\FILES\\") + c.shown + ": cannot be written (File too large)");
    EXPECT_EQ(board.Read(std::string("FILES/") + c.name), "the earlier archive");
    // The earlier archive must be the only entry: a partly written file under another name would
    // show here.
    EXPECT_EQ(board.List("FILES"), std::vector<std::string>{c.name});
  }
}

TEST(PakProgramTest, ABreakOrHangUpLeavesNoArchive) {
  for (int signal : {SIGINT, SIGHUP}) {
    ScratchBoard board;
    board.MakeDir("WORK");
    board.MakeDir("FILES");
    // Enough to pack that the signal, sent after 300 ms, comes mid-run.
    const std::string& text = arc_test::Inputs()[4].bytes;
    // The added character makes each of the 60 files different.
    for (int i = 0; i < 60; ++i) board.Write("WORK/F" + std::to_string(i) + ".TXT", text + char(i));
    RunOptions options = InWork();
    options.args = {"A", "/WA", "C:\\FILES\\GAMES.PAK"};
    options.signal_after_input = signal;
    RunResult r = board.Run(Pak(), options);
    // A normal exit with code 1 shows that PAK dealt with the signal itself and was not killed by
    // it.
    EXPECT_EQ(r.exit_code, 1) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "PAK: interrupted; no archive written");
    EXPECT_TRUE(board.List("FILES").empty()) << "an archive or a temporary file was left";
  }
}

// Exit code 3 stands for a command line PAK does not accept, 2 for an accepted one whose archive
// path cannot be used.
TEST(PakProgramTest, CommandLineProblems) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* first_line;
  } cases[] = {
      {{}, 3, "Usage: PAK A [/WA] [/C] archive [filespec...]"},
      {{"X", "/WA", "C:\\A.ARC"}, 3, "PAK: command X is not supported; only A (add) is"},
      {{"A", "/Q", "C:\\A.ARC"}, 3, "PAK: option /Q is not supported"},
      {{"A", "/WA"}, 3, "PAK: no archive named"},
      {{"A", "/WA", "C:\\NOPE\\A.ARC"}, 2, "PAK: C:\\NOPE\\A.ARC: path not found"},
      {{"A", "/WA", "Q:\\A.ARC"}, 2, "PAK: Q:\\A.ARC: invalid drive"},
  };
  for (const Case& c : cases) {
    ScratchBoard board;
    board.MakeDir("WORK");
    RunOptions options = InWork();
    options.args = c.args;
    RunResult r = board.Run(Pak(), options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared, so more may follow it.
    EXPECT_EQ(lines[0], c.first_line);
    EXPECT_EQ(board.List("WORK").size(), 0u);
  }
}

TEST(PakProgramTest, FilespecsChooseAndAnEmptyDirectoryGivesAnEmptyArchive) {
  ScratchBoard board;
  board.MakeDir("WORK");
  board.MakeDir("EMPTY");
  board.Write("WORK/A.TXT", "a");
  board.Write("WORK/B.DOC", "b");
  RunOptions options = InWork();
  // B.DOC lies beside A.TXT so that a filespec that was ignored would show as a second member.
  options.args = {"A", "/WA", "C:\\SOME.PAK", "*.TXT"};
  RunResult r = board.Run(Pak(), options);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::vector<StoredMember> members = Members(board.Read("SOME.PAK"));
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "A.TXT");

  // Assigning a fresh set of options also drops the arguments of the first run.
  options = InWork("EMPTY");
  options.args = {"A", "/WA", "/C", "C:\\NONE.ARC"};
  r = board.Run(Pak(), options);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // With nothing to pack the run still succeeds, and the archive is the end mark alone, without
  // any header.
  EXPECT_EQ(board.Read("NONE.ARC"), std::string("\x1A\0", 2));
  EXPECT_EQ(Lines(r.out).back().substr(0, 21), "Total:  0 files      ");
}

}  // namespace
