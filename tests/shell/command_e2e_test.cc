// The interpreter as the door starts it: one tail, on a scratch board that
// is drive C, with the caller on standard input and output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "support/scratch_board.h"

namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;

// Every file on the board, with its bytes, as "path=bytes" lines;
// the COMMAND.COM link the board starts with is left out.
std::string Snapshot(const ScratchBoard& board) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.root())) {
    std::string rel = entry.path().string().substr(board.root().size() + 1);
    if (rel == "COMMAND.COM") continue;
    listing += rel;
    if (entry.is_regular_file()) listing += "=" + board.Read(rel);
    listing += "\n";
  }
  return listing;
}

RunResult Interpret(const ScratchBoard& board, const std::string& tail, const std::string& cwd = "",
                    const std::string& input = "") {
  RunOptions options;
  options.cwd = cwd;
  options.input = input;
  return board.RunCommand(tail, options);
}

std::string Lines(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  return lines;
}

constexpr char kPause[] = "-- More --\r          \r";

TEST(CommandE2eTest, EchoIntoAFile) {
  ScratchBoard board;
  board.MakeDir("_$LHTMP");
  RunResult result = Interpret(board, " /C ECHO Y >Y", "_$LHTMP");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.Read("_$LHTMP/Y"), "Y\r\n");

  // Written again, the file is cut first; lower case names the same file.
  EXPECT_EQ(Interpret(board, "/c echo Y>y", "_$LHTMP").out, "");
  EXPECT_EQ(board.List("_$LHTMP"), std::vector<std::string>{"Y"});
  EXPECT_EQ(board.Read("_$LHTMP/Y"), "Y\r\n");
  EXPECT_EQ(Interpret(board, " /C ECHO more >>Y", "_$LHTMP").out, "");
  EXPECT_EQ(board.Read("_$LHTMP/Y"), "Y\r\nmore\r\n");
}

TEST(CommandE2eTest, EchoYIntoDelEmptiesTheDirectoryOfFilesOnly) {
  ScratchBoard board;
  board.Write("_$LHTMP/Y", "Y\r\n");
  board.Write("_$LHTMP/readme.txt", "r");
  board.Write("_$LHTMP/GAMES.EXE", "MZ");
  board.Write("_$LHTMP/.hidden", "h");
  board.Write("_$LHTMP/SUB/inner.txt", "kept");
  board.Write("outside.txt", "kept");
  RunResult result = Interpret(board, " /C ECHO Y|DEL *.* >NUL", "_$LHTMP");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.List("_$LHTMP"), std::vector<std::string>{"SUB"});
  EXPECT_EQ(board.Read("_$LHTMP/SUB/inner.txt"), "kept");
  EXPECT_EQ(board.Read("outside.txt"), "kept");

  // The question, when it is not sent to the null device; an empty
  // directory then has nothing to delete.
  result = Interpret(board, " /C ECHO Y|DEL *.*", "_$LHTMP");
  EXPECT_EQ(result.out, "Are you sure (Y/N)?\r\nFile not found\r\n");
  EXPECT_NE(result.exit_code, 0);
}

TEST(CommandE2eTest, DelAsksBeforeEveryFileAndTakesNoForAnAnswer) {
  ScratchBoard board;
  board.Write("W/a.txt", "a");
  const struct {
    const char* tail;
    std::string input;
    const char* out;
  } cases[] = {
      {" /C ECHO N|DEL *.*", "", "Are you sure (Y/N)?\r\n"},
      {" /C DEL *.*", "", "Are you sure (Y/N)?\r\n"},  // the input has ended
      {" /C DEL *.*", "maybe\r\nn\r\n", "Are you sure (Y/N)?\r\nAre you sure (Y/N)?\r\n"},
  };
  for (const auto& c : cases) {
    RunResult result = Interpret(board, c.tail, "W", c.input);
    EXPECT_EQ(result.out, c.out) << c.tail;
    EXPECT_EQ(board.List("W"), std::vector<std::string>{"a.txt"}) << c.tail;
  }
  EXPECT_EQ(Interpret(board, " /C DEL *.*", "W", "  y\r\n").out, "Are you sure (Y/N)?\r\n");
  EXPECT_EQ(board.List("W"), std::vector<std::string>{});
}

TEST(CommandE2eTest, DelDeletesOneFileOrTheFilesAPatternMatches) {
  ScratchBoard board;
  board.Write("_$LHTMP/games.exe", "MZ");
  board.Write("_$LHTMP/keep.zip", "PK");
  RunResult result = Interpret(board, " /C DEL GAMES.EXE", "_$LHTMP");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.List("_$LHTMP"), std::vector<std::string>{"keep.zip"});
  result = Interpret(board, " /C DEL GAMES.EXE", "_$LHTMP");
  EXPECT_EQ(result.out, "File not found\r\n");
  EXPECT_NE(result.exit_code, 0);

  board.Write("FILES/a.txt", "");
  board.Write("FILES/B.TXT", "");
  board.Write("FILES/c.doc", "");
  board.MakeDir("FILES/D.TXT");
  EXPECT_EQ(Interpret(board, " /C DEL C:\\FILES\\*.TXT").out, "");
  EXPECT_EQ(board.List("FILES"), (std::vector<std::string>{"D.TXT", "c.doc"}));
  EXPECT_EQ(Interpret(board, " /C DEL \\files\\*.TXT").out, "File not found\r\n");
  EXPECT_EQ(Interpret(board, " /C DEL ..\\..\\FILES\\C.DO?", "_$LHTMP").out, "");
  EXPECT_EQ(board.List("FILES"), std::vector<std::string>{"D.TXT"});
  EXPECT_EQ(Interpret(board, " /C DEL C:\\NOWHERE\\*.*").out, "Path not found\r\n");
  EXPECT_EQ(Interpret(board, " /C DEL Q:\\*.*").out, "Invalid drive specification\r\n");
}

TEST(CommandE2eTest, CopyAFileToAPathOrIntoADirectory) {
  ScratchBoard board;
  const std::string program("MZ\x00\x01\r\n\x1a tail", 11);
  board.Write("_$LHTMP/GAMES.EXE", program);
  board.MakeDir("FILES");
  RunResult result = Interpret(board, " /C COPY GAMES.EXE C:\\FILES\\GAMES.EXE >NUL", "_$LHTMP");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.Read("FILES/GAMES.EXE"), program);
  EXPECT_EQ(board.Read("_$LHTMP/GAMES.EXE"), program);

  board.Write("FILES/OLD.EXE", "a much longer file that the copy replaces");
  EXPECT_EQ(Interpret(board, " /C COPY games.exe c:\\files\\old.exe", "_$LHTMP").out,
            "        1 file(s) copied\r\n");
  EXPECT_EQ(board.Read("FILES/OLD.EXE"), program);
  board.MakeDir("ARCHIVE");
  EXPECT_EQ(Interpret(board, " /C COPY C:\\_$LHTMP\\GAMES.EXE \\ARCHIVE").out,
            "        1 file(s) copied\r\n");
  EXPECT_EQ(board.Read("ARCHIVE/GAMES.EXE"), program);
  EXPECT_EQ(Interpret(board, " /C COPY GAMES.EXE", "_$LHTMP").out,
            "File cannot be copied onto itself\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(board.Read("_$LHTMP/GAMES.EXE"), program);
}

TEST(CommandE2eTest, TypeSendsTheFileWithCrLfLineEnds) {
  ScratchBoard board;
  board.Write("FILES/FILES.BBS",
              "GAMES.ZIP  Games\n"
              "DOS.ZIP    Already DOS\r\n"
              "\xb3 box \xc4\xc4\xda\n"
              "\n"
              "\x1b[1mbold\x1b[0m\rover\n"
              "no end");
  RunResult result = Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS");
  EXPECT_EQ(result.out,
            "GAMES.ZIP  Games\r\n"
            "DOS.ZIP    Already DOS\r\n"
            "\xb3 box \xc4\xc4\xda\r\n"
            "\r\n"
            "\x1b[1mbold\x1b[0m\rover\r\n"
            "no end");
  EXPECT_EQ(result.exit_code, 0);
  // A CR LF split across the reader's buffers stays one line end.
  std::string big(16383, 'x');
  board.Write("BIG.TXT", big + "\r\n" + "y\n");
  EXPECT_EQ(Interpret(board, " /C type \\big.txt").out, big + "\r\ny\r\n");
}

TEST(CommandE2eTest, TypeStopsAtTheEndOfFileMark) {
  ScratchBoard board;
  std::string big(300000, 'x');
  const struct {
    std::string bytes, typed;
  } cases[] = {
      {"abc\r\n\x1Agarbage\r\n\x1A", "abc\r\n"},
      {"\x1A"
       "nothing",
       ""},
      {big + "\n\x1A"
             "junk",
       big + "\r\n"},  // the mark past the first reads
  };
  for (const auto& c : cases) {
    board.Write("FILES/FILES.BBS", c.bytes);
    EXPECT_EQ(Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS").out, c.typed);
  }
}

// The file's text goes out as it is; but on the caller's line the door's
// frame and menu come after it, and a string or sequence the text left
// open would swallow them, a colour left set hide them. Into a file the
// text goes alone.
TEST(CommandE2eTest, TypeAndMoreEndWhatTheTextLeftOpenOnTheCallersLine) {
  ScratchBoard board;
  const struct {
    const char* what;
    std::string text;
    std::string after;  // what follows the text on the caller's line
  } cases[] = {
      {"a title left open", "GAMES.ZIP \x1b]0;owned\r\n", "\x1b\\"},
      {"a device control string left open", "\x1bPq#0;2;0", "\x1b\\"},
      {"a device control string, which BEL does not end", "\x1bPq\x07", "\x1b\\"},
      {"a program message left open", "\x1b_app", "\x1b\\"},
      {"a sequence cut after its parameters", "half \x1b[1;3", "\x1b\\"},
      {"a lone ESC", "end\x1b", "\x1b\\"},
      {"a colour left set", "\x1b[30;40mblack\r\n", "\x1b[0m"},
      {"an open title in a colour", "\x1b[8m\x1b]2;x", "\x1b\\\x1b[0m"},
      {"colours reset by the text", "\x1b[1;31mred\x1b[0m \x1b[5;0mplain\x1b[m", ""},
      {"a title ended by BEL", "\x1b]0;title\x07listing\r\n", ""},
      {"a string ended by ESC \\", "\x1b_app\x1b\\done", ""},
      {"a cancelled sequence", "\x1b[1;3\x18x", ""},
      {"plain text", "GAMES.ZIP  Games\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    board.Write("FILES/FILES.BBS", c.text);
    EXPECT_EQ(Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS").out, c.text + c.after);
    EXPECT_EQ(Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS | MORE").out, c.text + c.after);
    for (const char* into :
         {" /C TYPE C:\\FILES\\FILES.BBS >OUT", " /C TYPE C:\\FILES\\FILES.BBS|MORE >OUT"}) {
      EXPECT_EQ(Interpret(board, into).out, "");
      EXPECT_EQ(board.Read("OUT"), c.text) << into;
    }
    EXPECT_EQ(Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS | MORE >NUL").out, "");
  }
  // What follows the end-of-file mark is not shown, and leaves nothing open.
  board.Write("FILES/FILES.BBS", "listing\r\n\x1a\x1b]0;");
  EXPECT_EQ(Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS").out, "listing\r\n");
}

// A title left open on a page would swallow "-- More --": the caller would
// wait for a prompt that never shows. It is ended first; a colour is kept,
// since the next page goes on in it.
TEST(CommandE2eTest, MoresPromptFollowsAStringTheTextLeftOpen) {
  ScratchBoard board;
  board.Write("FILES/FILES.BBS", Lines(1, 23) + "\x1b[1m\x1b]0;Line 24\r\n" + Lines(25, 30));
  RunResult result = Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS | MORE", "", "\r\n");
  EXPECT_EQ(result.out,
            Lines(1, 23) + "\x1b[1m\x1b]0;Line 24\r\n\x1b\\" + kPause + Lines(25, 30) + "\x1b[0m");
}

TEST(CommandE2eTest, TypeThroughMorePausesForTheCallersKey) {
  ScratchBoard board;
  std::string list;
  for (int i = 1; i <= 60; ++i) list += "Line " + std::to_string(i) + "\n";
  board.Write("FILES/FILES.BBS", list);
  const std::string paged = Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 60);

  // Any key goes on, as DOS's MORE takes one: an Enter, then an "s". The
  // caller's type-ahead beyond them stays unread, for the program that reads
  // standard input next.
  RunOptions options;
  options.args = {"-c", "\"$0\" \"$1\"; echo ---; cat", quarlo_test::BuildDir() + "/quarlo-command",
                  " /C TYPE C:\\FILES\\FILES.BBS | MORE"};
  options.input = "\r\nsleft over\r\n";
  RunResult result = board.Run("/bin/sh", options);
  EXPECT_EQ(result.out, paged + "---\nleft over\r\n");

  // With no one left to wait for, the rest comes without pauses.
  result = Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS | MORE", "", "\n");
  EXPECT_EQ(result.out, Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 60));
  result = Interpret(board, " /C TYPE C:\\FILES\\FILES.BBS|more");
  EXPECT_EQ(result.out, Lines(1, 24) + kPause + Lines(25, 60));
  // A caller's input closed from the start is one that has ended.
  options.args = {"-c", "exec <&-; \"$0\" \"$1\"", quarlo_test::BuildDir() + "/quarlo-command",
                  " /C TYPE C:\\FILES\\FILES.BBS | MORE"};
  options.timeout_seconds = 10;
  result = board.Run("/bin/sh", options);
  EXPECT_EQ(result.out, Lines(1, 24) + kPause + Lines(25, 60));
  EXPECT_FALSE(result.timed_out);
}

TEST(CommandE2eTest, RunsHostProgramsWithTheLinesWordsOnly) {
  ScratchBoard board;
  board.Write("FILES/FILES.BBS", "games\nmore\n");
  const struct {
    const char* tail;
    const char* out;
  } cases[] = {
      {" /C printf [%s] one  two", "[one][two]"},
      {" /C PRINTF [%s] A", "[A]"},
      {" /C TYPE C:\\FILES\\FILES.BBS | tr a-z A-Z", "GAMES\r\nMORE\r\n"},
      {" /C printf x\\ny\\n | MORE", "x\ny\n"},
      {" /C ECHO a|tr a b|tr b c", "c\r\n"},
      {" /C printf abc >OUT", ""},
      {" /C printf [%s] >NUL", ""},
  };
  for (const auto& c : cases) {
    RunResult result = Interpret(board, c.tail);
    EXPECT_EQ(result.out, c.out) << c.tail;
    EXPECT_EQ(result.exit_code, 0) << c.tail;
  }
  EXPECT_EQ(board.Read("OUT"), "abc");

  // A program named by its DOS path.
  board.Write("BIN/SHOWARGS", "#!/bin/sh\nprintf '<%s>' \"$@\"\n");
  chmod(board.Path("BIN/SHOWARGS").c_str(), 0755);
  EXPECT_EQ(Interpret(board, " /C C:\\bin\\showargs a b", "FILES").out, "<a><b>");
  EXPECT_EQ(Interpret(board, " /C ..\\BIN\\SHOWARGS x", "FILES").out, "<x>");
}

// Our archivers are found beside the interpreter's own executable, however
// it was started, in the build tree's layout and the installed one; never in
// the current directory, which may hold files unpacked from an upload, nor
// anywhere else on the board's drives.
TEST(CommandE2eTest, FindsOurArchiversBesideTheInterpreter) {
  namespace fs = std::filesystem;
  ScratchBoard board;
  ScratchBoard host;  // outside the board: a directory of the host
  const std::string script = "#!/bin/sh\nprintf '%s' \"${0##*/}\"; printf ' <%s>' \"$@\"\n";
  const std::string planted = "#!/bin/sh\necho planted\n";
  host.Write("build/libexec/pkzip", script);
  host.Write("prefix/libexec/quarlo/lharc", script);
  board.Write("_$LHTMP/pak", planted);
  board.Write("_$LHTMP/PAK", planted);
  board.Write("libexec/pkzip", planted);
  board.Write("libexec/pkunzip", planted);
  for (const std::string& path :
       {host.Path("build/libexec/pkzip"), host.Path("prefix/libexec/quarlo/lharc"),
        board.Path("_$LHTMP/pak"), board.Path("_$LHTMP/PAK"), board.Path("libexec/pkzip"),
        board.Path("libexec/pkunzip")}) {
    chmod(path.c_str(), 0755);
  }
  host.MakeDir("prefix/bin");
  const std::string built = host.Path("build/quarlo-command");
  const std::string installed = host.Path("prefix/bin/quarlo-command");
  fs::copy_file(quarlo_test::BuildDir() + "/quarlo-command", built);
  fs::copy_file(quarlo_test::BuildDir() + "/quarlo-command", installed);
  fs::create_symlink(built, board.Path("_$LHTMP/COMMAND.COM"));
  // Where a link cannot be made, the sysop copies the interpreter: it then
  // takes our programs from the build tree it came from.
  const std::string copied = board.Path("COMMAND.COM");
  fs::remove(copied);
  fs::copy_file(quarlo_test::BuildDir() + "/quarlo-command", copied);
  chmod(copied.c_str(), 0755);

  const struct {
    std::string program;
    const char* tail;
    std::vector<std::pair<std::string, std::string>> env;
    const char* out;
    bool whole = true;  // else the output's start
  } cases[] = {
      {built, "/C PKZIP -V C:\\FILES\\GAMES", {}, "pkzip <-V> <C:\\FILES\\GAMES>"},
      {board.Path("_$LHTMP/COMMAND.COM"), " /C pkzip.exe -V", {}, "pkzip <-V>"},
      {installed,
       " /C LHARC a /m C:\\FILES\\GAMES.LZH",
       {},
       "lharc <a> </m> <C:\\FILES\\GAMES.LZH>"},
      {built, " /C ARJ a", {}, "Bad command or file name\r\n"},
      // Our PAK, never the one planted in the current directory, even with
      // "." on the PATH.
      {built,
       " /C PAK A /WA C:\\X.PAK",
       {{"PATH", ".:/usr/bin:/bin"}},
       "Creating archive: C:\\X.PAK\r\n",
       false},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.args = {c.tail};
    options.cwd = "_$LHTMP";
    options.env = c.env;
    RunResult result = board.Run(c.program, options);
    EXPECT_EQ(c.whole ? result.out : result.out.substr(0, strlen(c.out)), c.out) << c.tail;
    EXPECT_EQ(result.err, "") << c.tail;
  }
  // The copy runs our PKZIP, not the one planted on the board, even with
  // the board on its PATH.
  const std::string board_first = board.Path("libexec") + ":/usr/bin:/bin";
  for (const std::string& path : {std::string("/usr/bin:/bin"), board_first}) {
    RunOptions options;
    options.args = {" /C PKZIP"};
    options.env = {{"PATH", path}};
    RunResult result = board.Run(copied, options);
    EXPECT_EQ(result.out.rfind("Usage: PKZIP -V zipfile\r\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST(CommandE2eTest, ErrorsAsDosShowsThem) {
  ScratchBoard board;
  board.Write("FILES/FILES.BBS", "x");
  board.Write("NOTEXEC", "#!/bin/sh\n");
  // A FIFO would hold whoever opens it until the other end comes.
  ASSERT_EQ(mkfifo(board.Path("FIFO").c_str(), 0666), 0);
  const struct {
    const char* tail;
    const char* out;
  } cases[] = {
      {" /C PKZAP -V C:\\FILES\\GAMES", "Bad command or file name\r\n"},
      {" /C FROB >MADE", "Bad command or file name\r\n"},
      {" /C ECHO a | FROB", "Bad command or file name\r\n"},
      {" /C C:\\NOTEXEC", "Bad command or file name\r\n"},
      {" /C C:\\FILES", "Bad command or file name\r\n"},
      {" /C TYPE C:\\FILES\\MISSING.BBS", "File not found\r\n"},
      {" /C TYPE C:\\NODIR\\FILES.BBS", "File not found\r\n"},
      {" /C TYPE C:\\FILES", "Access denied\r\n"},
      {" /C TYPE", "Required parameter missing\r\n"},
      {" /C TYPE A B", "Too many parameters\r\n"},
      {" /C TYPE X:\\FILES.BBS", "Invalid drive specification\r\n"},
      {" /C COPY MISSING.EXE C:\\FILES", "File not found\r\n        0 file(s) copied\r\n"},
      {" /C COPY C:\\FILES C:\\X", "Access denied\r\n        0 file(s) copied\r\n"},
      {" /C COPY C:\\FILES\\FILES.BBS C:\\NODIR\\X",
       "Path not found\r\n        0 file(s) copied\r\n"},
      {" /C DEL FILES", "Access denied\r\n"},
      {" /C DEL", "Required parameter missing\r\n"},
      {" /C ECHO a >C:\\NODIR\\X", "File creation error\r\n"},
      {" /C ECHO a >FILES", "File creation error\r\n"},
      {" /C ECHO a >FIFO", "File creation error\r\n"},
      {" /C ECHO a >>FIFO", "File creation error\r\n"},
      {" /C TYPE FIFO", "Access denied\r\n"},
      {" /C COPY C:\\FILES\\FILES.BBS FIFO", "File creation error\r\n        0 file(s) copied\r\n"},
      {" /C ECHO a >", "Syntax error\r\n"},
      {" /C ECHO a |", "Syntax error\r\n"},
      {"/C | MORE", "Syntax error\r\n"},
      {" /C MORE <C:\\FILES\\FILES.BBS", "Syntax error\r\n"},
      // DOS shows what goes wrong inside a command where its output goes.
      {" /C TYPE C:\\FILES\\MISSING.BBS >NUL", ""},
  };
  const std::string before = Snapshot(board);
  for (const auto& c : cases) {
    RunResult result = Interpret(board, c.tail);
    EXPECT_EQ(result.out, c.out) << c.tail;
    EXPECT_NE(result.exit_code, 0) << c.tail;
    EXPECT_EQ(result.err, "") << c.tail;
    EXPECT_EQ(Snapshot(board), before) << c.tail;
  }
  EXPECT_TRUE(board.Exists("FILES/FILES.BBS"));
}

TEST(CommandE2eTest, SetUpErrorsGoToStandardError) {
  ScratchBoard board;
  const struct {
    std::string tail;
    std::string cwd;
    std::vector<std::pair<std::string, std::string>> env;
  } cases[] = {
      {"ECHO a", "", {}},
      {"", "", {}},
      {" /C ECHO a", "", {{"QUARLO_DRIVE_C", "/nonexistent/board"}}},
      {" /C ECHO a", "", {{"QUARLO_DRIVE_C", board.Path("ELSEWHERE")}}},
  };
  board.MakeDir("ELSEWHERE");
  board.MakeDir("HERE");
  for (const auto& c : cases) {
    RunOptions options;
    options.cwd = c.cwd;
    options.env = c.env;
    if (c.env.size() == 1 && c.env[0].second == board.Path("ELSEWHERE")) options.cwd = "HERE";
    RunResult result = board.RunCommand(c.tail, options);
    EXPECT_EQ(result.out, "") << c.tail;
    EXPECT_EQ(result.exit_code, 2) << c.tail;
    EXPECT_NE(result.err, "") << c.tail;
  }
  // Nothing after the switch is nothing to do.
  RunResult result = Interpret(board, " /C ");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
}

// Nothing a caller could type starts a second program or writes anywhere
// the line's own > and | do not say.
TEST(CommandE2eTest, NoOtherCharacterIsSpecial) {
  const struct {
    const char* tail;
    const char* out;
  } cases[] = {
      {" /C ECHO a;touch x", "a;touch x\r\n"},
      {" /C ECHO a & touch x && touch x", "a & touch x && touch x\r\n"},
      {" /C ECHO $(touch x) ${PATH} $PATH", "$(touch x) ${PATH} $PATH\r\n"},
      {" /C ECHO `touch x`", "`touch x`\r\n"},
      {" /C ECHO \"a  b\" 'c;touch x'", "\"a  b\" 'c;touch x'\r\n"},
      {" /C ECHO %PATH% %COMSPEC%", "%PATH% %COMSPEC%\r\n"},
      {" /C ECHO *.* ?", "*.* ?\r\n"},
      {" /C ECHO a\ntouch x", "a\ntouch x\r\n"},
      {" /C printf [%s] a;touch x $(touch x) `touch x` \"x y\" %PATH% *",
       "[a;touch][x][$(touch][x)][`touch][x`][\"x][y\"][%PATH%][*]"},
      {" /C printf;touch x", "Bad command or file name\r\n"},
      {" /C $(touch x)", "Bad command or file name\r\n"},
      {" /C touch%PATH% x", "Bad command or file name\r\n"},
      {" /C TYPE ..\\..\\..\\..\\..\\..\\etc\\passwd", "File not found\r\n"},
      {" /C TYPE /etc/passwd", "File not found\r\n"},
      {" /C TYPE C:..\\..\\..\\etc\\passwd", "File not found\r\n"},
      {" /C COPY ..\\..\\..\\etc\\passwd", "File not found\r\n        0 file(s) copied\r\n"},
      {" /C ECHO a <x", "Syntax error\r\n"},
  };
  for (const auto& c : cases) {
    ScratchBoard board;
    board.Write("FILES/FILES.BBS", "list\r\n");
    board.MakeDir("FILES/SUB");
    const std::string before = Snapshot(board);
    RunResult result = Interpret(board, c.tail, "FILES/SUB");
    EXPECT_EQ(result.out, c.out) << c.tail;
    EXPECT_EQ(Snapshot(board), before) << c.tail;
  }

  // A redirection that climbs stays on its drive: the root catches it.
  ScratchBoard board;
  board.MakeDir("A/B");
  const std::string name =
      "QUARLO-CLIMB-" + std::filesystem::path(board.root()).filename().string();
  EXPECT_EQ(Interpret(board, " /C ECHO a >..\\..\\..\\..\\..\\" + name, "A/B").out, "");
  EXPECT_EQ(board.Read(name), "a\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(board.root()).parent_path() / name));
}

// The nightly event's way in: a batch file's lines run one by one, each as
// a command line of its own.
TEST(CommandE2eTest, ABatchFileRunsItsLinesAsCommandLines) {
  ScratchBoard board;
  board.Write("FILES/A.ARC", "a");
  board.Write("FILES/B.LZH", "b");
  board.Write("FILES/C.PAK", "c");
  board.Write("KILLARCS.BAT",
              "@ECHO OFF\r\n"
              "REM the door's list\r\n"
              "DEL C:\\FILES\\A.ARC\r\n"
              "\r\n"
              "  DEL C:\\FILES\\GONE.PAK\r\n"
              "ECHO written >OUT.TXT\r\n"
              "ECHO ON\r\n"
              "DEL C:\\FILES\\B.LZH\n"
              "@ECHO quiet\r\n"
              "\x1A"
              "DEL C:\\FILES\\C.PAK\r\n");
  RunResult result = Interpret(board, " /C KILLARCS.BAT", "");
  // Echo on shows a line before it runs; a redirection holds for its own
  // line only; nothing after the Ctrl-Z runs.
  EXPECT_EQ(result.out,
            "File not found\r\n"
            "DEL C:\\FILES\\B.LZH\r\n"
            "quiet\r\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.List("FILES"), std::vector<std::string>{"C.PAK"});
  EXPECT_EQ(board.Read("OUT.TXT"), "written\r\n");

  // A batch file that is not there is a command that is not there.
  RunResult missing = Interpret(board, " /C NONE.BAT", "");
  EXPECT_EQ(missing.out, "Bad command or file name\r\n");
  EXPECT_EQ(missing.exit_code, 1);
}

}  // namespace
