// Menu choices V and D: the tails the door hands the command interpreter
// and the bytes it writes around the programs' output. A stand-in
// interpreter (EchoBoard) echoes each tail, so that the door's side is seen
// exactly; one test runs the real interpreter and archivers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

// Types the keys of V and D into the door and compares everything the caller sees, from the first
// menu to the one after the final pause. With the echoing interpreter a command tail shows up
// between "<" and ">", so its blanks and its length can be checked to the byte. Later tests swap
// in a script that prints the drive variables, or the real programs, where only the order of the
// texts is checked. The keys must answer each prompt in turn, with an empty line for the final
// pause before Q.
const std::string kFinal = "         Press [ENTER] to contine: ";

// The name reaches the tail in the case it was typed in. This tail starts right at "/C", while the
// one D builds for PKUNZIP has a blank before it.
TEST(ShowArchiveTest, ViewRunsTheListingAndThePrompt) {
  EchoBoard board;
  RunResult r = board.Door({"/r"}, "v\r\ngames\r\n\r\nq\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + kFoundInFirstArea +
                       "</C PKZIP -V C:\\FILES\\GAMES\\games>\r\n" + kFinal + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
}

// The first character of the pause answer decides: "no" counts as n and gives -C, while " n"
// starts with a blank and gives -cm like Enter. A filespec with a pipe or redirection sign is
// dropped whole, not cut at the sign, so "*.TXT|DEL" leaves the tail ending in the blank after the
// archive's name.
TEST(ShowArchiveTest, DisplayAsksForTheFilespecAndThePause) {
  struct Case {
    const char* name;
    std::string filespec_answer, pause_answer;
    std::string tail;
  } cases[] = {
      {"Enter at both", "", "", " /C PKUNZIP -cm C:\\FILES\\GAMES\\GAMES "},
      {"n is continuous", "*.TXT", "n", " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES *.TXT"},
      {"N is continuous", "A.TXT B.DOC", "N", " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES A.TXT B.DOC"},
      {"no counts by its n", "X", "no", " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES X"},
      {"a leading blank pauses", "X", " n", " /C PKUNZIP -cm C:\\FILES\\GAMES\\GAMES X"},
      {"y pauses", "X", "y", " /C PKUNZIP -cm C:\\FILES\\GAMES\\GAMES X"},
      {"a pipe empties the filespec", "*.TXT|DEL", "n", " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES "},
      {"a redirection empties the filespec", "X >Y", "n",
       " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES "},
      {"an input redirection too", "X <Y", "n", " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EchoBoard board;
    // D runs two commands, the listing before it asks anything and the display after both answers,
    // so the expected text holds two echoed tails.
    RunResult r = board.Door(
        {"/r"}, "d\r\nGAMES\r\n" + c.filespec_answer + "\r\n" + c.pause_answer + "\r\n\r\nq\r\n");
    EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + kFoundInFirstArea +
                         "</C PKZIP -V C:\\FILES\\GAMES\\GAMES>\r\n" +
                         "Enter the filespec you wish to VIEW or [ENTER] for all files\r\n"
                         "within GAMES: Paused? ([Y]/n)"
                         "        Please turn on CAPTURE now!\r\n"
                         "        -------Begin Display-------\r\n"
                         "<" +
                         c.tail +
                         ">\r\n"
                         "        --------End Display--------\r\n" +
                         kFinal + kPlainMenu);
  }
}

TEST(ShowArchiveTest, ALongFilespecIsCutByTheTailLimit) {
  EchoBoard board;
  std::string filespec(300, 'A');
  RunResult r = board.Door({"/r"}, "d\r\nGAMES\r\n" + filespec + "\r\nn\r\n\r\nq\r\n");
  std::string prefix = " /C PKUNZIP -C C:\\FILES\\GAMES\\GAMES ";
  // The limit counts the leading blank too. The prefix takes 36 characters, so 90 of the 300
  // letters stay; the ">" looked for right behind them shows that the cut falls exactly there.
  std::string tail = (prefix + filespec).substr(0, 126);
  EXPECT_NE(r.out.find("<" + tail + ">\r\n"), std::string::npos);
}

TEST(ShowArchiveTest, WithOutputInAFileTheProgramsTextFollowsTheDoors) {
  EchoBoard board;
  RunOptions options;
  // Door and programs write to the same file here. Text the door still held back when it started a
  // program would land after that program's output, so the same bytes as in the view test above
  // prove the order.
  options.output = Output::kFile;
  RunResult r = board.Door({"/r"}, "v\r\ngames\r\n\r\nq\r\n", options);
  EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + kFoundInFirstArea +
                       "</C PKZIP -V C:\\FILES\\GAMES\\games>\r\n" + kFinal + kPlainMenu);
}

TEST(ShowArchiveTest, ProgramsGetTheWholeDriveMap) {
  // Also drive C when it was the start directory by default: a program
  // started in a work directory must see the same C.
  EchoBoard board;
  // The script takes the interpreter's place and prints just the drive variables, sorted so that
  // their order does not depend on the environment's.
  board.Write("COMMAND.COM", "#!/bin/sh\nenv | grep '^QUARLO_DRIVE_' | sort\n");
  board.MakeDir("other");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::string drives;
  } cases[] = {
      {"C by default", {{"QUARLO_DRIVE_C", kUnset}}, "QUARLO_DRIVE_C=" + board.root() + "\n"},
      {"C and D set",
       {{"QUARLO_DRIVE_D", board.Path("other")}},
       "QUARLO_DRIVE_C=" + board.root() + "\nQUARLO_DRIVE_D=" + board.Path("other") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.env = c.env;
    RunResult r = board.Door({"/r"}, "v\r\ngames\r\n\r\nq\r\n", options);
    EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + kFoundInFirstArea + c.drives + kFinal + kPlainMenu);
  }
}

TEST(ShowArchiveTest, TheRealArchiversServeViewAndDisplay) {
  std::string pkzip = BuildDir() + "/libexec/pkzip";
  struct stat st;
  // Checked before the board is made, so that an unbuilt program is reported as such and not as a
  // wrong display.
  ASSERT_TRUE(stat(pkzip.c_str(), &st) == 0 &&
              stat((BuildDir() + "/quarlo-command").c_str(), &st) == 0)
      << "the interpreter or the ZIP programs are not built";
  DoorBoard board(0, 10);
  board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
  board.Write("work/README.TXT", "Hello from inside the ZIP.\n");
  board.MakeDir("FILES");
  // Zipping from inside the work directory stores the member as plain README.TXT, the name the
  // filespec below asks for.
  std::string zip =
      "cd " + board.Path("work") + " && zip -q " + board.Path("FILES/GAMES.ZIP") + " README.TXT";
  ASSERT_EQ(system(zip.c_str()), 0) << "Info-ZIP zip (scripts/install-deps) makes the fixture";
  RunResult r = board.Door({"/r"}, "d\r\nGAMES\r\nREADME.TXT\r\nn\r\n\r\nq\r\n");
  EXPECT_EQ(r.exit_code, 0);
  // The first README.TXT in the output must come from the listing, which runs before the display
  // begins.
  size_t listing = r.out.find("README.TXT");
  size_t begin = r.out.find("        -------Begin Display-------\r\n");
  // The member was written with a bare "\n"; the caller must get it with "\r\n".
  size_t text = r.out.find("Hello from inside the ZIP.\r\n");
  size_t end = r.out.find("        --------End Display--------\r\n" + kFinal);
  EXPECT_LT(listing, begin);
  EXPECT_LT(begin, text);
  EXPECT_LT(text, end);
  // A text that is not found has the largest position there is, so the comparisons above fail for
  // a missing listing, begin or text, but not for a missing end. This line covers that.
  EXPECT_NE(end, std::string::npos);
}

}  // namespace
}  // namespace quarlo_test
