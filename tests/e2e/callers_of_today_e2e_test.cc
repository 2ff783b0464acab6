// Callers of today: a caller on a UTF-8 terminal (QUARLO_CALLER_CHARSET)
// and a caller who goes silent or stops reading (QUARLO_IDLE_MINUTES).
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"
#include "test_packers.h"
#include "zip_builder.h"

namespace quarlo_test {
namespace {

// Code page 437 to UTF-8 by the C library's own table, not ours.
std::string Cp437ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  EXPECT_NE(cd, (iconv_t)-1);
  std::string out(bytes.size() * 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* to = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), (size_t)-1);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

bool IsUtf8(const std::string& text) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* to = out.data();
  size_t out_left = out.size();
  const bool ok = iconv(cd, &in, &in_left, &to, &out_left) != (size_t)-1;
  iconv_close(cd);
  return ok;
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

TEST(CallersOfTodayTest, AUtf8CallerGetsEachScreenInUtf8WithClearsThatHome) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DoorBoard board(mode);
    RunResult cp437 = board.Door({"/q"}, "x\r\nq\r\n");
    ASSERT_FALSE(IsAscii(cp437.out) && mode != 0);
    RunOptions options;
    options.env = {{"QUARLO_CALLER_CHARSET", "utf-8"}};
    RunResult utf8 = board.Door({"/q"}, "x\r\nq\r\n", options);
    EXPECT_EQ(utf8.out, ReplaceAll(Cp437ToUtf8(cp437.out), "\x1b[2J", "\x1b[2J\x1b[H"));
  }
}

// What our programs send the caller is translated once: on the caller's
// line, never in the pipe from TYPE to MORE or a file they write.
TEST(CallersOfTodayTest, OurProgramsOutputIsTranslatedOnceOnTheCallersLine) {
  struct stat st;
  ASSERT_EQ(stat((BuildDir() + "/libexec/pkunzip").c_str(), &st), 0) << "PKUNZIP is not built";
  DoorBoard board(0, 10);
  board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
  board.Write("FILES/FILES.BBS", "BOX.ZIP  \xB0\xB1\xB2 a box \xC9\xCD\xBB\r\n");
  board.Write("work/BOX.TXT", "\xDA\xC4\xBF caf\x82\r\n");
  std::string zip =
      "cd " + board.Path("work") + " && zip -q " + board.Path("FILES/BOX.ZIP") + " BOX.TXT";
  ASSERT_EQ(system(zip.c_str()), 0) << "Info-ZIP zip (scripts/install-deps) makes the fixture";
  RunOptions options;
  options.env = {{"QUARLO_CALLER_CHARSET", "UTF-8"}};
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;
  } cases[] = {
      {"a member typed by PKUNZIP, paused", "d\r\nBOX\r\nBOX.TXT\r\nn\r\n\r\n\r\nq\r\n",
       "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9\r\n"},
      {"FILES.BBS by TYPE", "f\r\n1\r\ny\r\n\r\nq\r\n",
       "BOX.ZIP  \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 a box "
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n"},
      {"FILES.BBS by TYPE | MORE", "f\r\n1\r\nn\r\n\r\n\r\nq\r\n",
       "BOX.ZIP  \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 a box "
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = board.Door({"/q"}, c.keys, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Count(r.out, c.shown), 1) << r.out;
    // Translated twice, a box character's bytes would turn up as C3 and C2
    // sequences; left alone, the CP437 bytes are no UTF-8.
    EXPECT_EQ(r.out.find("\xC3\xA2"), std::string::npos);
    EXPECT_TRUE(IsUtf8(r.out));
  }
}

TEST(CallersOfTodayTest, ASilentCallerEndsTheDoorAndItsProgram) {
  struct Case {
    const char* name;
    std::string keys;   // typed first
    std::string waits;  // the text the door (or its program) then waits after
  } cases[] = {
      {"at the menu", "", " Choice: "},
      {"at the name prompt", "v\r\n", "(No Extension) > "},
      {"in a program's pause", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorBoard board(0, 10);
    RunOptions options;
    options.args = {"/q"};
    options.env = {{"QUARLO_IDLE_MINUTES", "0.02"}};  // 1.2 seconds
    std::string waits = c.waits;
    std::string keys = c.keys;
    if (waits.empty()) {
      // TYPE | MORE waits for the caller's key after its first page.
      std::string list;
      for (int i = 1; i <= 60; ++i) list += "FILE" + std::to_string(i) + ".ZIP\r\n";
      board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
      board.Write("FILES/FILES.BBS", list);
      keys = "f\r\n1\r\nn\r\n";
      waits = "FILE24.ZIP\r\n";
    }
    LiveCaller caller(board, LineKind::kPty, options);
    caller.Type(keys);
    ASSERT_TRUE(caller.WaitFor(waits)) << caller.screen();
    const auto start = std::chrono::steady_clock::now();
    RunResult r = caller.Finish(30);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GT(waited, 0.5) << "ended before the caller was idle";
    EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
  }
}

// A caller who stops reading holds a program's write to the line for ever
// (a caller's suspended telnet client, a board that stopped relaying), and
// with it the drive's work lock when the program is a conversion's: every
// other node's conversion would wait for good. After the idle limit with
// nothing taken from the line, the caller counts as gone.
TEST(CallersOfTodayTest, ACallerWhoStopsReadingEndsTheDoorAndItsProgram) {
  std::string text;
  while (text.size() < (8u << 20)) text += "a line typed to a caller who reads none of it\r\n";
  const std::string zip = zip_test::BuildZip(
      {zip_test::TestMember::Packed("BIG.TXT", 8, 0, zip_test::RawDeflate(text), text)});
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket}) {
    SCOPED_TRACE(LineName(kind));
    DoorBoard board(0, 10);
    board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
    board.Write("FILES/BIG.ZIP", zip);
    RunOptions options;
    options.args = {"/q"};
    options.env = {{"QUARLO_IDLE_MINUTES", "0.02"}};  // 1.2 seconds
    LiveCaller caller(board, kind, options);
    caller.Type("d\r\nBIG\r\n\r\nn\r\n");
    ASSERT_TRUE(caller.WaitFor("-------Begin Display-------")) << caller.screen();
    caller.StopReading();
    RunResult r = caller.Finish(30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
  }
}

// The door's own writes wait on such a caller too: each wrong choice brings
// the menu back, far more than the line holds for a caller who reads none of
// it. After the idle limit with no room on the line, the caller counts as
// gone, and the door ends as after a hang-up.
TEST(CallersOfTodayTest, ACallerWhoStopsReadingTheDoorsOwnScreensEndsTheDoor) {
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket}) {
    SCOPED_TRACE(LineName(kind));
    DoorBoard board(0, 10);
    RunOptions options;
    options.args = {"/r"};
    options.env = {{"QUARLO_IDLE_MINUTES", "0.02"}};  // 1.2 seconds
    LiveCaller caller(board, kind, options);
    ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
    caller.StopReading();
    std::string keys;
    for (int i = 0; i < 1500; ++i) keys += "x\r";
    caller.Type(keys);
    RunResult r = caller.Finish(30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quarlo_test
