// quarlo --check as the board's user meets the board: what stops every
// conversion though search and F work (KILLARCS.BAT or drive C's root not
// writable, an area path written relative to the door's directory), and
// area paths the door can never use (an unmapped drive, a path too long for
// its file names), each with its fix. Run as root, the check runs as
// nobody here, on a board that user owns, as a sysop runs it with sudo -u.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kBoardUser = 65534;  // nobody

// The built programs where the board's user can reach them: the build
// tree may lie in a directory of root's own (a checkout in a private
// temporary directory), which nobody cannot enter.
class ProgramsForTheBoardsUser {
 public:
  ProgramsForTheBoardsUser() {
    std::string pattern = (fs::temp_directory_path() / "quarlo-programs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    chmod(dir_.c_str(), 0755);
    fs::copy_file(BuildDir() + "/quarlo", dir_ + "/quarlo");
    fs::copy_file(BuildDir() + "/quarlo-command", dir_ + "/quarlo-command");
    fs::copy(BuildDir() + "/libexec", dir_ + "/libexec", fs::copy_options::recursive);
  }
  ~ProgramsForTheBoardsUser() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// A board whose door lives in DOOR\, below drive C's root, with one area.
class CheckBoard : public ScratchBoard {
 public:
  CheckBoard() {
    Write("DOOR/DORINFO1.DEF", DropFileWith("2", "10"));
    Write("DOOR/VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\r\n");
    Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Games\r\n");
  }

  // The check in DOOR\, as the board's user: root hands the board to
  // nobody and drops to that user first.
  RunResult Check(void (*spoil)(const CheckBoard&), const std::string& log,
                  const ProgramsForTheBoardsUser& programs) const {
    RunOptions options;
    options.cwd = "DOOR";
    if (!log.empty()) options.env = {{"QUARLO_LOG", Path(log)}};
    if (getuid() != 0) {
      spoil(*this);
      return Run(BuildDir() + "/quarlo", WithArgs(options, {"--check"}));
    }
    fs::remove(Path("COMMAND.COM"));
    fs::create_symlink(programs.dir() + "/quarlo-command", Path("COMMAND.COM"));
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      lchown(entry.path().c_str(), kBoardUser, kBoardUser);
    }
    lchown(root().c_str(), kBoardUser, kBoardUser);
    spoil(*this);
    const std::string id = std::to_string(kBoardUser);
    return Run("/usr/bin/setpriv",
               WithArgs(options, {"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                  programs.dir() + "/quarlo", "--check"}));
  }

 private:
  static RunOptions WithArgs(RunOptions options, std::vector<std::string> args) {
    options.args = std::move(args);
    return options;
  }
};

TEST(BoardUserCheckTest, FindsWhatStopsConversionsAndNamesTheFix) {
  if (getuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "run as root without setpriv (util-linux): cannot check as the board's user";
  }
  struct Case {
    const char* name;
    void (*spoil)(const CheckBoard&);
    std::string finding;   // "@" is the board's root
    std::string log = "";  // QUARLO_LOG, below the board's root
  } cases[] = {
      {"nothing wrong", [](const CheckBoard&) {}, "ok       KILLARCS.BAT can be made in @/DOOR"},
      {"nothing wrong, the root", [](const CheckBoard&) {},
       "ok       drive C:'s root (@) takes the work directory \\_$LHTMP"},
      {"KILLARCS.BAT read-only",
       [](const CheckBoard& b) {
         b.Write("DOOR/KILLARCS.BAT", "");
         chmod(b.Path("DOOR/KILLARCS.BAT").c_str(), 0444);
       },
       "problem  KILLARCS.BAT (@/DOOR/KILLARCS.BAT) cannot be written by this user: every "
       "conversion stops with run-time error 005 at 000A:0010; chown it to the board's user (or "
       "chmod u+w)"},
      {"the door's directory read-only",
       [](const CheckBoard& b) { chmod(b.Path("DOOR").c_str(), 0555); },
       "problem  KILLARCS.BAT cannot be made in @/DOOR by this user: every conversion stops with "
       "run-time error 005 at 000A:0010; make the door's directory writable by the board's user"},
      {"drive C's root read-only", [](const CheckBoard& b) { chmod(b.root().c_str(), 0555); },
       "problem  drive C:'s root (@) is not writable by this user: every conversion stops making "
       "its work directory \\_$LHTMP there; make it writable by the board's user"},
      {"the log in the door's directory", [](const CheckBoard&) {},
       "ok       the sysop's lines go to @/DOOR/quarlo.log (QUARLO_LOG)", "DOOR/quarlo.log"},
      // Lines the log file cannot take go to syslog, where nobody looks.
      {"a log the user cannot write",
       [](const CheckBoard& b) {
         b.MakeDir("LOGS");
         chmod(b.Path("LOGS").c_str(), 0555);
       },
       "warning  QUARLO_LOG names @/LOGS/quarlo.log, which this user cannot write: the sysop's "
       "lines go to syslog instead; make it writable by the board's user",
       "LOGS/quarlo.log"},
      {"a relative area directory",
       [](const CheckBoard& b) {
         b.MakeDir("DOOR/FILES/GAMES");
         b.Write("DOOR/FILES/GAMES/FILES.BBS", "");
         b.Write("DOOR/VEDEZIDA.CTL", "FILES\\GAMES 10 Games\r\n");
       },
       "problem  VEDEZIDA.CTL line 1: FILES\\GAMES\\ is relative: search and F find it from the "
       "door's directory, but conversions run in the work directory and fail there; write it "
       "from the drive's root, as C:\\DOOR\\FILES\\GAMES"},
      {"an unmapped drive",
       [](const CheckBoard& b) { b.Write("DOOR/VEDEZIDA.CTL", "E:\\GAMES 10 Games\r\n"); },
       "problem  VEDEZIDA.CTL line 1: drive E: of E:\\GAMES\\ is not mapped: set QUARLO_DRIVE_E "
       "to the host directory of that drive in the board's environment"},
      // 69 characters: GAMES.ZIP still fits in the 79, an eight-letter name
      // does not.
      {"an area path too long",
       [](const CheckBoard& b) {
         const std::string dir = "FILES/" + std::string(59, 'A');
         b.MakeDir(dir);
         b.Write(dir + "/FILES.BBS", "");
         b.Write("DOOR/VEDEZIDA.CTL", "C:\\FILES\\" + std::string(59, 'A') + " 10 Long\r\n");
       },
       "problem  VEDEZIDA.CTL line 1: C:\\FILES\\" + std::string(59, 'A') +
           "\\ is 69 characters long: with a file name in it, it passes the 79 characters of "
           "the door's file names, and the door never finds a file there; map a drive letter to "
           "it (QUARLO_DRIVE_F=@/FILES/" +
           std::string(59, 'A') + ") and list it as F:\\"},
  };
  const ProgramsForTheBoardsUser programs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckBoard board;
    RunResult r = board.Check(c.spoil, c.log, programs);
    const std::string finding = ReplaceAll(c.finding, "@", board.root());
    EXPECT_NE(r.out.find(finding + "\n"), std::string::npos) << r.out << r.err;
    const bool problem = c.finding.rfind("problem", 0) == 0;
    EXPECT_EQ(r.exit_code, problem ? 1 : 0) << r.out;
    // The check as the board's user has no warning of root.
    EXPECT_EQ(r.out.find("run as root"), std::string::npos) << r.out;
    if (!problem) {
      EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
    }
  }
}

// Root may write everywhere, so a check run as root would pass a board the
// board's user cannot convert on: it says so first.
TEST(BoardUserCheckTest, RunAsRootItSaysToRunAsTheBoardsUser) {
  DoorBoard board(2, 10);
  board.Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\n");
  board.Write("FILES/GAMES/FILES.BBS", "");
  RunResult r = board.Door({"--check"}, "");
  const std::string warning =
      "warning  run as root, whom no permission stops: run the check as the board's user "
      "(sudo -u USER quarlo --check) to see what that user meets\n";
  EXPECT_EQ(r.out.rfind(warning, 0) == 0, getuid() == 0) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// quarlo-command --check started where no drive variable is set makes its
// current directory drive C; started in /, every directory lies on drive C,
// where no program is ever run: it says why the archivers are missing.
TEST(BoardUserCheckTest, TheInterpretersCheckFromTheRootSaysWhyNothingIsFound) {
  ScratchBoard board;
  // Run starts in the board with the board as drive C: a shell leaves both.
  RunOptions options;
  options.args = {"-c", "cd / && unset QUARLO_DRIVE_C && exec \"$0\" --check",
                  BuildDir() + "/quarlo-command"};
  RunResult r = board.Run("/bin/sh", options);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("problem  PKZIP: not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("problem  drive C: is / (the current directory became drive C, as no "
                       "QUARLO_DRIVE_C is set), and no program inside a drive is run: start the "
                       "check in the door's directory with the board's QUARLO_DRIVE_* set\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace quarlo_test
