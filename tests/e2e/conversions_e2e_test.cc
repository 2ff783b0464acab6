// Menu choices S, P, L and E on the stand-in interpreter (EchoBoard): the
// door's own screens byte for byte, the tails in order, where each command
// runs, the work directory's steps and the cleanup list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

// Feeds scripted caller input to the door on a board whose interpreter echoes commands instead of
// running archivers, then compares screens, exit code, logged commands and cleanup list with exact
// text. The expected screen is joined from small builders in the order the caller sees it: head,
// announcement, command tails, completion text, menu. Boards are prepared before the door starts
// and examined after it ends, so files planted beforehand decide which path it takes. The order
// under test differs by choice: S, P and L list the new file before their first command, while E
// lists it after its last.
struct Conversion {
  const char* letter;
  // The trailing blank is part of the text, since "compatible format" follows directly: "ARC "
  // gives "in ARC compatible format".
  const char* word;  // in the announcement
  const char* ext;
  const char* pack;  // the archiver's tail before the archive path
};

// Tests below pick rows by position, [0] for S and [1] for P, so the order matters. The letters
// mix cases on purpose of coverage: "s" and "p" are typed small and "L" large. Each pack tail ends
// in a blank because the archive path is appended to it without a separator.
const Conversion kConversions[] = {
    {"s", "ARC ", ".ARC", " /C PAK A /WA /C "},
    {"p", "PAK ", ".PAK", " /C PAK A /WA "},
    {"L", "LHARC ", ".LZH", " /C LHARC a /m "},
};

std::string Announcement(const Conversion& c) {
  return "\r\n"
         "File located - Now creating the archive in " +
         std::string(c.word) +
         "compatible format\r\n"
         "           Patience..\r\n";
}

std::string ConversionCommands(const Conversion& c, const std::string& base) {
  return "Clearing Work Directory..< /C ECHO Y >Y>\r\n"
         "< /C ECHO Y|DEL *.* >NUL>\r\n"
         "< /C PKUNZIP -o " +
         base + ">\r\n<" + c.pack + base + c.ext +
         ">\r\n"
         "< /C ECHO Y|DEL *.* >NUL>\r\n";
}

// Takes the name as the caller typed it, without the area path: typing "games" for S must show
// "games.ARC", the small letters kept beside the capital extension.
std::string ConversionCompletion(const Conversion& c, const std::string& name) {
  return "\r\n"
         "          Conversion complete, file is " +
         name + c.ext +
         ".\r\n"
         "          It is available for download, but is not in\r\n"
         "          the file listings.\r\n"
         "\r\n"
         "   NOTE: this file will be DELETED in the nightly event\r\n"
         "         You may return to the BBS and download at your\r\n"
         "         Convenience.\r\n"
         "\r\n"
         "                 Press [ENTER] to continue\r\n";
}

// Here name and base play different parts: ZIP2EXE reads the ZIP at base but its program is
// expected under the bare name in the work directory, from where COPY takes it to base + ".EXE"
// and DEL removes the original.
std::string SelfExtractorScreens(const std::string& name, const std::string& base) {
  return "\r\n"
         "          File located...\r\n"
         "          Creating self-extracting file now,  please hold...\r\n"
         "< /C ZIP2EXE " +
         base + " > NUL:>\r\n< /C COPY " + name + ".EXE " + base + ".EXE >NUL>\r\n< /C DEL " +
         name +
         ".EXE>\r\n"
         "          The file is " +
         name +
         ".EXE, but is not listed.\r\n"
         "          It will be DELETED in the nightly event\r\n"
         "          so   -Get it NOW-\r\n"
         "\r\n"
         "          Hit Enter to continue\r\n";
}

// The screens shared by every run in which the typed name is found; whatever a choice prints
// itself starts after this.
std::string Head() { return kPlainMenu + kNamePrompt + kFoundInFirstArea; }

// "cwd|cleanup lines|tail" as the stand-in logs it, in the work directory.
std::string InWorkDir(const EchoBoard& board, int cleanup_lines, const std::string& tail) {
  // The count is that of the cleanup list's lines at the moment the command ran, which lets a test
  // prove whether the listing came before or after it. A first S command on a fresh board ends in
  // "_$LHTMP|1| /C ECHO Y >Y".
  return board.Path("_$LHTMP") + "|" + std::to_string(cleanup_lines) + "|" + tail;
}

TEST(ConvertArchiveTest, EachChoiceShowsItsScreensAndRunsItsTailsInTheWorkDirectory) {
  for (const Conversion& c : kConversions) {
    // Both spellings must find the same ZIP, yet the door is expected to carry the typed case
    // through into its screens, command tails and cleanup line.
    for (std::string name : {"GAMES", "games"}) {
      SCOPED_TRACE(std::string(c.letter) + " " + name);
      EchoBoard board;
      std::string base = "C:\\FILES\\GAMES\\" + name;
      // The input lines are, in order, the menu choice, the archive name, an empty line for the
      // pause after the completion text, and Q at the menu that follows.
      RunResult r = board.Door({"/r"}, std::string(c.letter) + "\r\n" + name + "\r\n\r\nq\r\n");
      EXPECT_EQ(r.out, Head() + Announcement(c) + ConversionCommands(c, base) +
                           ConversionCompletion(c, name) + kPlainMenu);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + c.ext + "\r\n");
      // The line was on the list before the first command ran.
      EXPECT_EQ(board.Commands(), (std::vector<std::string>{
                                      InWorkDir(board, 1, " /C ECHO Y >Y"),
                                      InWorkDir(board, 1, " /C ECHO Y|DEL *.* >NUL"),
                                      InWorkDir(board, 1, " /C PKUNZIP -o " + base),
                                      InWorkDir(board, 1, c.pack + base + c.ext),
                                      InWorkDir(board, 1, " /C ECHO Y|DEL *.* >NUL"),
                                  }));
      EXPECT_FALSE(board.Exists("_$LHTMP"));
    }
  }
}

TEST(SelfExtractorTest, ShowsItsScreensAndWritesTheCleanupLineAfterTheCommands) {
  for (std::string name : {"GAMES", "games"}) {
    SCOPED_TRACE(name);
    EchoBoard board;
    // The old list holds one line and then an end-of-file mark (0x1A), so that appending has to
    // deal with the mark.
    board.Write("KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n\x1a");
    std::string base = "C:\\FILES\\GAMES\\" + name;
    RunResult r = board.Door({"/r"}, "e\r\n" + name + "\r\n\r\nq\r\n");
    EXPECT_EQ(r.out, Head() + SelfExtractorScreens(name, base) + kPlainMenu);
    EXPECT_EQ(r.exit_code, 0);
    // The new line takes the place of the end-of-file mark; left in between, the mark would hide
    // the line from DOS readers that stop there. The commands below still log a count of 1, the
    // OLD.ARC line alone, which shows that E's line came later.
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL C:\\OLD.ARC\r\nDEL " + base + ".EXE\r\n");
    EXPECT_EQ(board.Commands(),
              (std::vector<std::string>{
                  InWorkDir(board, 1, " /C ZIP2EXE " + base + " > NUL:"),
                  InWorkDir(board, 1, " /C COPY " + name + ".EXE " + base + ".EXE >NUL"),
                  InWorkDir(board, 1, " /C DEL " + name + ".EXE"),
              }));
    EXPECT_FALSE(board.Exists("_$LHTMP"));
  }
}

TEST(ConversionsTest, TheCallersInputEndingAtTheLastPauseStillFinishes) {
  // The pause returns at once; the menu that follows ends the door as Q.
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  {
    EchoBoard board;
    // Neither the empty line for the pause nor a Q is sent, so the input runs out right after the
    // name.
    RunResult r = board.Door({"/r"}, "s\r\nGAMES\r\n");
    EXPECT_EQ(r.out, Head() + Announcement(kConversions[0]) +
                         ConversionCommands(kConversions[0], base) +
                         ConversionCompletion(kConversions[0], "GAMES") + kPlainMenu);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".ARC\r\n");
  }
  {
    EchoBoard board;
    RunResult r = board.Door({"/r"}, "e\r\nGAMES\r\n");
    EXPECT_EQ(r.out, Head() + SelfExtractorScreens("GAMES", base) + kPlainMenu);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".EXE\r\n");
  }
}

// A work directory met while the door holds the drive's work lock is no
// other door's: left by a door that was killed. E clears it itself and goes
// on; S, P and L warn and clear it as before, and the door removes what the
// commands left in it.
TEST(ConversionsTest, AStaleWorkDirectoryIsClearedAndUsed) {
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  {
    SCOPED_TRACE("E");
    EchoBoard board;
    board.Write("_$LHTMP/OLD.TXT", "a killed door's member");
    RunResult r = board.Door({"/r"}, "e\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_EQ(r.out, Head() + SelfExtractorScreens("GAMES", base) + kPlainMenu);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".EXE\r\n");
    EXPECT_FALSE(board.Exists("_$LHTMP"));
  }
  for (const Conversion& c : kConversions) {
    for (bool leftover_file : {false, true}) {
      SCOPED_TRACE(std::string(c.letter) + (leftover_file ? ": a file in it" : ": empty"));
      EchoBoard board;
      board.MakeDir("_$LHTMP");
      // The echoing DEL removes nothing: the door removes it itself.
      if (leftover_file) board.Write("_$LHTMP/OLD.TXT", "old");
      RunResult r = board.Door({"/r"}, std::string(c.letter) + "\r\nGAMES\r\n\r\nq\r\n");
      EXPECT_EQ(r.out,
                Head() + Announcement(c) + "Warning - Temporary Directory already Exists!\r\n" +
                    ConversionCommands(c, base) + ConversionCompletion(c, "GAMES") + kPlainMenu);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + c.ext + "\r\n");
      EXPECT_FALSE(board.Exists("_$LHTMP"));
    }
  }
}

// A work directory that is a link would have the clearing empty the
// directory it names: a file area, or the door's own.
TEST(ConvertArchiveTest, AWorkDirectoryThatCannotBeEnteredEndsTheDoorWithItsLineTakenBack) {
  struct Case {
    const char* name;
    void (*make)(const EchoBoard&);
  } cases[] = {
      {"a file where the directory should be",
       [](const EchoBoard& b) { b.Write("_$LHTMP", "a file where the directory should be"); }},
      {"a link to the file area",
       [](const EchoBoard& b) { symlink("FILES/GAMES", b.Path("_$LHTMP").c_str()); }},
      {"a link to the door's directory",
       [](const EchoBoard& b) { symlink(".", b.Path("_$LHTMP").c_str()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EchoBoard board;
    k.make(board);
    RunResult r = board.Door({"/r"}, "p\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_EQ(r.out, Head() + Announcement(kConversions[1]) +
                         "Warning - Temporary Directory already Exists!\r\n"
                         "Fatal Error - Unable to access Temporary Directory\r\n"
                         "                 Exit Code 1\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(board.Commands().empty());
    // Nothing was made: the line goes again.
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
  }
}

TEST(ConversionsTest, ADirectoryStepFailingAfterTheCommandsStopsTheDoor) {
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  {
    SCOPED_TRACE("S: the start directory is gone when the door leaves the work directory");
    EchoBoard board("case \"$1\" in *PKUNZIP*) rm -rf \"$QUARLO_DRIVE_C/BBS\";; esac");
    board.Write("BBS/DORINFO1.DEF", board.Read("DORINFO1.DEF"));
    board.Write("BBS/VEDEZIDA.CTL", board.Read("VEDEZIDA.CTL"));
    RunOptions options;
    options.cwd = "BBS";
    RunResult r = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n", options);
    EXPECT_EQ(r.out, Head() + Announcement(kConversions[0]) +
                         ConversionCommands(kConversions[0], base) +
                         "Runtime error 003 at 000D:00A0.\r\n");
    EXPECT_EQ(r.exit_code, 3);
    // The stop removed the work directory the door worked in.
    EXPECT_FALSE(board.Exists("_$LHTMP"));
  }
}

// A file of the converted name that the door did not make is a caller's
// upload: it is neither overwritten nor listed for deletion.
TEST(ConversionsTest, AFileOfTheNewNameThatIsNotTheDoorsOwnIsLeftAlone) {
  struct Target {
    const char* letter;
    const char* ext;
  } targets[] = {{"s", ".ARC"}, {"p", ".PAK"}, {"l", ".LZH"}, {"e", ".EXE"}};
  struct Listing {
    const char* name;
    bool present;
    std::string bytes;
  } listings[] = {
      {"no cleanup list", false, ""},
      {"the list names other files", true,
       "DEL C:\\FILES\\GAMES\\GAMES.ZIP\r\nDEL C:\\FILES\\GAMES\\OTHER.ARC\r\n"
       "DEL C:\\FILES\\GAMES\\GAMES.ARCX\r\nDEL C:\\FILES\\GAMES.ARC\r\n"},
      {"the line lies past an end-of-file mark", true,
       "DEL C:\\OLD.ARC\r\n\x1a"
       "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\nDEL C:\\FILES\\GAMES\\GAMES.PAK\r\n"
       "DEL C:\\FILES\\GAMES\\GAMES.LZH\r\nDEL C:\\FILES\\GAMES\\GAMES.EXE\r\n"},
  };
  for (const Target& t : targets) {
    for (const Listing& l : listings) {
      SCOPED_TRACE(std::string(t.letter) + ": " + l.name);
      EchoBoard board;
      board.Write(std::string("FILES/GAMES/GAMES") + t.ext, "an upload");
      if (l.present) board.Write("KILLARCS.BAT", l.bytes);
      RunResult r = board.Door({"/r"}, std::string(t.letter) + "\r\ngames\r\n\r\nq\r\n");
      EXPECT_EQ(r.out, Head() + "\r\n          Sorry,  games" + t.ext +
                           " is already in the file area - not converted.\r\n"
                           "\r\n                 Press [ENTER] to continue\r\n" +
                           kPlainMenu);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(board.Commands().empty());
      EXPECT_EQ(board.Read(std::string("FILES/GAMES/GAMES") + t.ext), "an upload");
      EXPECT_EQ(board.Exists("KILLARCS.BAT"), l.present);
      if (l.present) {
        EXPECT_EQ(board.Read("KILLARCS.BAT"), l.bytes);
      }
      EXPECT_FALSE(board.Exists("_$LHTMP"));
    }
  }
}

TEST(ConversionsTest, TheDoorsOwnEarlierConversionIsReplaced) {
  // Listed as another caller typed the name; DOS names know no case.
  const Conversion& s = kConversions[0];
  const std::string listed = "del c:\\files\\games\\games.arc\r\n";
  EchoBoard board;
  board.Write("FILES/GAMES/GAMES.ARC", "an earlier conversion");
  RecordAsMade(board, "FILES/GAMES/GAMES.ARC", "c:\\files\\games\\games.arc");
  board.Write("KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n" + listed);
  RunResult r = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n");
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  EXPECT_EQ(r.out, Head() + Announcement(s) + ConversionCommands(s, base) +
                       ConversionCompletion(s, "GAMES") + kPlainMenu);
  EXPECT_EQ(board.Read("KILLARCS.BAT"),
            "DEL C:\\OLD.ARC\r\n" + listed + "DEL " + base + ".ARC\r\n");

  EchoBoard exe_board;
  exe_board.Write("FILES/GAMES/GAMES.EXE", "an earlier conversion");
  RecordAsMade(exe_board, "FILES/GAMES/GAMES.EXE", base + ".EXE");
  exe_board.Write("KILLARCS.BAT", "DEL C:\\FILES\\GAMES\\GAMES.EXE\r\n");
  r = exe_board.Door({"/r"}, "e\r\nGAMES\r\n\r\nq\r\n");
  EXPECT_EQ(r.out, Head() + SelfExtractorScreens("GAMES", base) + kPlainMenu);
  EXPECT_EQ(exe_board.Read("KILLARCS.BAT"), "DEL " + base + ".EXE\r\nDEL " + base + ".EXE\r\n");
}

// A stale line (a conversion that made nothing, on the old door) or an
// upload that replaced the door's file since: the line alone no longer makes
// the file the door's own.
TEST(ConversionsTest, AListedFileThatIsNoLongerTheOneTheDoorMadeIsLeftAlone) {
  struct Case {
    const char* name;
    bool recorded;  // the door recorded a file of that name
  } cases[] = {{"a line with no record", false}, {"an upload over the door's file", true}};
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EchoBoard board;
    board.Write("KILLARCS.BAT", "DEL " + base + ".ARC\r\n");
    if (c.recorded) {
      board.Write("FILES/GAMES/GAMES.ARC", "the door's");
      RecordAsMade(board, "FILES/GAMES/GAMES.ARC", base + ".ARC");
    }
    board.Write("FILES/GAMES/GAMES.ARC", "an upload of the same name");
    RunResult r = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_NE(r.out.find("Sorry,  GAMES.ARC is already in the file area"), std::string::npos)
        << r.out;
    EXPECT_TRUE(board.Commands().empty());
    EXPECT_EQ(board.Read("FILES/GAMES/GAMES.ARC"), "an upload of the same name");
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".ARC\r\n");
  }
}

// When the work made nothing, no line stays, and the caller is told.
TEST(ConversionsTest, AConversionThatMadeNothingTakesItsLineBackAndSaysSo) {
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.letter);
    EchoBoard board("", /*programs_make_files=*/false);
    RunResult r = board.Door({"/r"}, std::string(c.letter) + "\r\nGAMES\r\n\r\nq\r\n");
    // PKUNZIP gave no member, so the archiver is not run.
    EXPECT_EQ(r.out, Head() + Announcement(c) +
                         "Clearing Work Directory..< /C ECHO Y >Y>\r\n"
                         "< /C ECHO Y|DEL *.* >NUL>\r\n"
                         "< /C PKUNZIP -o " +
                         base +
                         ">\r\n"
                         "< /C ECHO Y|DEL *.* >NUL>\r\n"
                         "\r\n"
                         "          Conversion failed, no GAMES" +
                         c.ext +
                         " was made.\r\n"
                         "          If the ZIP is whole, please inform the sysop.\r\n"
                         "\r\n"
                         "                 Press [ENTER] to continue\r\n" +
                         kPlainMenu);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
    EXPECT_FALSE(board.Exists("_$LHTMP"));
  }
  {
    SCOPED_TRACE("the archiver wrote nothing");
    EchoBoard board("case \"$1\" in *PKUNZIP*) echo m >M.TXT;; esac", false);
    board.Write("KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n");
    RunResult r = board.Door({"/r"}, "p\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_NE(r.out.find("Conversion failed, no GAMES.PAK was made."), std::string::npos);
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL C:\\OLD.ARC\r\n");
  }
  {
    SCOPED_TRACE("E: ZIP2EXE made no program");
    EchoBoard board("", false);
    RunResult r = board.Door({"/r"}, "e\r\nGAMES\r\n\r\nq\r\n");
    std::string screens = SelfExtractorScreens("GAMES", base);
    EXPECT_EQ(r.out, Head() + screens.substr(0, screens.find("          The file is")) +
                         "\r\n"
                         "          Conversion failed, no GAMES.EXE was made.\r\n"
                         "          If the ZIP is whole, please inform the sysop.\r\n"
                         "\r\n"
                         "          Hit Enter to continue\r\n" +
                         kPlainMenu);
    EXPECT_FALSE(board.Exists("KILLARCS.BAT"));
    EXPECT_FALSE(board.Exists("_$LHTMP"));
  }
}

// A board that kicks the caller (SIGTERM) while E's completion text waits
// for Enter: the program the COPY put beside the ZIP is listed all the same,
// so the nightly event deletes it and the next caller's E replaces it rather
// than taking it for an upload.
TEST(SelfExtractorTest, ADoorKickedAtTheLastPauseLeavesTheProgramListed) {
  const std::string base = "C:\\FILES\\GAMES\\GAMES";
  // On COPY the script writes the program into the file area, not the work directory, so the
  // directory can still be removed and the door reaches its last pause.
  EchoBoard board(
      "case \"$1\" in *COPY*) echo MZ >\"$QUARLO_DRIVE_C/FILES/GAMES/GAMES.EXE\";; esac");
  {
    RunOptions options;
    options.args = {"/r"};
    LiveCaller caller(board, LineKind::kSocket, options);
    // The input stops after the name and the line stays open, which holds the door at the pause
    // instead of letting it run on.
    caller.Type("e\r\nGAMES\r\n");
    // Waiting for the final line of the text before signalling makes sure the kick falls in the
    // pause, not in an earlier step.
    ASSERT_TRUE(caller.WaitFor("          Hit Enter to continue\r\n")) << caller.screen();
    caller.Signal(SIGTERM);
    RunResult r = caller.Finish();
    // Ending by the signal itself, not by a normal exit, shows that the line was not written by
    // some later orderly shutdown.
    EXPECT_EQ(r.term_signal, SIGTERM);
  }
  ASSERT_TRUE(board.Exists("FILES/GAMES/GAMES.EXE"));
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".EXE\r\n");

  // Same board on purpose: GAMES.EXE now exists and is listed, so E must go ahead, and its run
  // adds a second equal line.
  RunResult next = board.Door({"/r"}, "e\r\nGAMES\r\n\r\nq\r\n");
  EXPECT_EQ(next.out, Head() + SelfExtractorScreens("GAMES", base) + kPlainMenu);
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL " + base + ".EXE\r\nDEL " + base + ".EXE\r\n");
}

}  // namespace
}  // namespace quarlo_test
