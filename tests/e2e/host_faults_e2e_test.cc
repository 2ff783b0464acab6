// The door and its programs on a host that fails them: a board that is read
// only, a disk that fills under the work directory, the area or the cleanup
// list, an interpreter or archiver that is not there, one killed while it
// works, and a cleanup list that cannot be written.
//
// Read-only and small file systems are mounted in a mount namespace of the
// test process's own, which its children share and no one else sees, and
// which ends with it; where the host does not allow that, those tests skip
// and say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

namespace fs = std::filesystem;

// True once this process has mounts of its own.
bool OwnMounts() {
  static const bool own =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

#define NEED_OWN_MOUNTS()                                                            \
  do {                                                                               \
    if (!OwnMounts()) {                                                              \
      GTEST_SKIP() << "no mount namespace of our own here (" << std::strerror(errno) \
                   << "): needs CAP_SYS_ADMIN";                                      \
    }                                                                                \
  } while (0)

// A mount over `dir` for one test; undone at the end of its scope.
class Mount {
 public:
  // A file system of `kilobytes` (tmpfs).
  static bool SmallDisk(Mount& m, const std::string& dir, int kilobytes) {
    std::string size = "size=" + std::to_string(kilobytes) + "k";
    m.dir_ = dir;
    m.mounted_ =
        mount("quarlo-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
    return m.mounted_;
  }
  // `source` shown at `dir`, read only when asked.
  static bool Bind(Mount& m, const std::string& source, const std::string& dir, bool read_only) {
    m.dir_ = dir;
    m.mounted_ = mount(source.c_str(), dir.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
    if (m.mounted_ && read_only) {
      return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    return m.mounted_;
  }
  Mount() = default;
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// A board whose drive C is its directory C, so that a file system of the
// test's own can be put there before the board's files are written.
class DriveBoard : public ScratchBoard {
 public:
  DriveBoard() { MakeDir("C"); }
  std::string Drive() const { return Path("C"); }
  // The drop file, one area C:\FILES\, the interpreter, and GAMES.ZIP of
  // `members` in the area.
  void Populate(const Files& members) const {
    Write("C/DORINFO1.DEF", DropFileWith("0", "10"));
    Write("C/VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
    Write("C/FILES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
    std::error_code ec;
    fs::create_symlink(BuildDir() + "/quarlo-command", Path("C/COMMAND.COM"), ec);
    MakeInfoZip(*this, "C/FILES/GAMES.ZIP", members);
  }
  RunOptions Options(const std::string& keys, const std::string& option = "/r") const {
    RunOptions options;
    options.args = {option};
    options.input = keys;
    options.cwd = "C";
    options.env = {{"QUARLO_DRIVE_C", Drive()}};
    options.timeout_seconds = 240;
    return options;
  }
  RunResult Door(const std::string& keys, const std::string& option = "/r") const {
    return RunDoor(Options(keys, option));
  }
};

std::string Keys(const Choice& c) { return ConvertInput(c, "GAMES"); }

// What a run added below `dir`, the work lock's file aside (it stays at the
// root of the drive by design).
std::vector<std::string> Added(const std::vector<std::string>& before, const std::string& dir) {
  std::vector<std::string> added;
  for (const std::string& name : Everything(dir)) {
    if (name == "./_$LHTMP.LCK\n") continue;
    if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
  }
  return added;
}

// An archive of no member: an ARC's end mark alone, an LZH's end byte.
bool EmptyArchive(const Choice& c, const std::string& archive) {
  std::string bytes = ReadHostFile(archive);
  return std::string(c.ext) == ".LZH" ? bytes == std::string(1, '\0')
                                      : bytes == std::string("\x1a\0", 2);
}

// Whatever the archive holds, each member is whole: an independent tool
// reads it without complaint and every file it gives is one of `members`.
// (bsdtar and 7z know no LZH of no member: lhasa alone reads that.)
void ExpectWholeMembersOnly(const Choice& c, const std::string& archive, const Files& members) {
  for (const Extractor& tool : c.tools) {
    if (EmptyArchive(c, archive) && &tool != &c.tools[0]) continue;
    bool ok = false;
    std::string log;
    Files got = ExtractWith(tool, archive, &ok, &log);
    EXPECT_TRUE(ok) << tool.name << ": " << log;
    for (const auto& [name, bytes] : got) {
      EXPECT_TRUE(members.count(name) && members.at(name) == bytes) << tool.name << ": " << name;
    }
  }
}

std::string Text(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i)
    text += "Line " + std::to_string(i % 977) + " of it\r\n";
  return text;
}

TEST(HostFaultsTest, AReadOnlyBoard) {
  NEED_PROGRAMS_AND_TOOLS();
  NEED_OWN_MOUNTS();
  // What only looks is served; what must write stops with the platform's
  // number for a write-protected disk, before any program runs.
  struct Case {
    const char* keys;
    int exit_code;
    const char* seen;
  } cases[] = {
      {"V\r\nGAMES\r\n\r\nQ\r\n", 0, "README.TXT"},
      {"F\r\n1\r\ny\r\n\r\nQ\r\n", 0, "GAMES.ZIP  Some games"},
      {"S\r\nGAMES\r\n\r\nQ\r\n", 150, "Runtime error 150 at "},
      {"L\r\nGAMES\r\n\r\nQ\r\n", 150, "Runtime error 150 at "},
      {"E\r\nGAMES\r\n\r\nQ\r\n", 150, "Runtime error 150 at "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    DriveBoard board;
    board.Populate({{"README.TXT", "Read me.\r\n"}});
    board.Write("C/KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n");
    std::vector<std::string> before = Everything(board.Drive());
    Mount read_only;
    ASSERT_TRUE(Mount::Bind(read_only, board.Drive(), board.Drive(), true)) << strerror(errno);
    RunResult r = board.Door(k.keys, "/q");
    EXPECT_EQ(r.exit_code, k.exit_code) << r.out;
    EXPECT_NE(r.out.find(k.seen), std::string::npos) << r.out;
    EXPECT_EQ(Everything(board.Drive()), before);
  }
}

TEST(HostFaultsTest, AFullDiskUnderTheWorkDirectory) {
  NEED_PROGRAMS_AND_TOOLS();
  NEED_OWN_MOUNTS();
  // The ZIP fits, what it unpacks to does not: PKUNZIP stops at its first
  // failed write, and the door goes on (it never looks at a program's
  // outcome), leaving the drive as it was but for, when the archiver could
  // pack anything, whole members, their line and their record.
  const Files members = {{"BIG.TXT", Text(4 << 20)}, {"SMALL.TXT", "small\r\n"}};
  for (const Choice& c : Choices()) {
    SCOPED_TRACE(c.letter);
    DriveBoard board;
    Mount disk;
    ASSERT_TRUE(Mount::SmallDisk(disk, board.Drive(), 512)) << strerror(errno);
    board.Populate(members);
    ASSERT_TRUE(board.Exists("C/FILES/GAMES.ZIP"));
    std::vector<std::string> before = Everything(board.Drive());
    RunResult r = board.Door(Keys(c));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // A line, and the completion text, only for an archive made.
    std::string rel = std::string("C/FILES/GAMES") + c.ext;
    const bool made = board.Exists(rel);
    EXPECT_NE(r.out.find(made ? CompletionLine(c, "GAMES") : FailureLine(c, "GAMES")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(board.Read("C/KILLARCS.BAT"),
              made ? std::string("DEL C:\\FILES\\GAMES") + c.ext + "\r\n" : "");
    EXPECT_FALSE(board.Exists("C/_$LHTMP"));
    std::vector<std::string> added = Added(before, board.Drive());
    for (const std::string& ours :
         {std::string("./FILES/GAMES") + c.ext + "\n", std::string("./.KILLARCS.MADE\n")}) {
      added.erase(std::remove(added.begin(), added.end(), ours), added.end());
    }
    EXPECT_TRUE(added == std::vector<std::string>{"./KILLARCS.BAT\n"} || (!made && added.empty()));
    if (std::string(c.letter) != "E" && board.Exists(rel)) {
      ExpectWholeMembersOnly(c, board.Path(rel), members);
    }
  }
}

TEST(HostFaultsTest, AFullArea) {
  NEED_PROGRAMS_AND_TOOLS();
  NEED_OWN_MOUNTS();
  // The work directory has room, the area has none for the new file: the
  // archiver (or E's COPY) fails, nothing of it is left in the area, and no
  // line for it in the list.
  const Files members = {{"NOISE.BIN", NoiseBytes(120000, 3)}};
  for (const Choice& c : Choices()) {
    SCOPED_TRACE(c.letter);
    DriveBoard board;
    board.MakeDir("C/FILES");
    Mount area;
    ASSERT_TRUE(Mount::SmallDisk(area, board.Path("C/FILES"), 160)) << strerror(errno);
    board.Populate(members);
    ASSERT_TRUE(board.Exists("C/FILES/GAMES.ZIP"));
    RunResult r = board.Door(Keys(c));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(FailureLine(c, "GAMES")), std::string::npos) << r.out;
    EXPECT_EQ(board.List("C/FILES"), (std::vector<std::string>{"FILES.BBS", "GAMES.ZIP"}));
    EXPECT_EQ(board.Exists("C/KILLARCS.BAT") ? board.Read("C/KILLARCS.BAT") : "", "");
    EXPECT_FALSE(board.Exists("C/_$LHTMP"));
  }
}

TEST(HostFaultsTest, AFullDiskUnderTheCleanupList) {
  NEED_PROGRAMS_AND_TOOLS();
  NEED_OWN_MOUNTS();
  // The list ends 6 bytes short of a page and the disk is full: S, P and
  // L's line goes out in part, and is taken back; the door stops with 101.
  std::string list;
  while (list.size() < 4096 - 6 - 32) list += "DEL C:\\FILES\\OLDARCH012345.ARC\r\n";
  list += std::string(4096 - 6 - list.size() - 2, 'X') + "\r\n";
  for (const Choice& c : Choices()) {
    SCOPED_TRACE(c.letter);
    DriveBoard board;
    Mount disk;
    ASSERT_TRUE(Mount::SmallDisk(disk, board.Drive(), 256)) << strerror(errno);
    board.Populate({{"README.TXT", "Read me.\r\n"}});
    board.Write("C/KILLARCS.BAT", list);
    // Fill the disk to its last byte.
    int fd = open(board.Path("C/FILLER").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    for (int i = 0; i < 1000 && write(fd, block, sizeof block) > 0;) ++i;
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
    RunResult r = board.Door(Keys(c));
    EXPECT_EQ(board.Read("C/KILLARCS.BAT"), list);
    // E's program does not fit either: nothing made, no line to write.
    if (std::string(c.letter) == "E") {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_NE(r.out.find(FailureLine(c, "GAMES")), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.exit_code, 101) << r.out;
    EXPECT_NE(r.out.find("Runtime error 101 at 000A:"), std::string::npos) << r.out;
  }
}

TEST(HostFaultsTest, ACleanupListThatCannotBeWritten) {
  NEED_PROGRAMS_AND_TOOLS();
  // A directory of that name, and a list that cannot be written (without
  // write permission, or, for root, which passes over modes, on a read-only
  // mount of its own): the conversion stops with the platform's number, and
  // S, P and L before any program runs.
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    bool directory;
    int exit_code;
  } cases[] = {{"a directory", true, 5}, {"unwritable", false, root ? 150 : 5}};
  for (const Case& k : cases) {
    if (!k.directory && root && !OwnMounts()) continue;  // said by the skip of the others
    for (const Choice& c : Choices()) {
      SCOPED_TRACE(std::string(k.name) + ", " + c.letter);
      DriveBoard board;
      board.Populate({{"README.TXT", "Read me.\r\n"}});
      Mount read_only;
      if (k.directory) {
        board.MakeDir("C/KILLARCS.BAT");
      } else {
        board.Write("C/KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n");
        chmod(board.Path("C/KILLARCS.BAT").c_str(), 0444);
        if (root) {
          const std::string list = board.Path("C/KILLARCS.BAT");
          ASSERT_TRUE(Mount::Bind(read_only, list, list, true)) << strerror(errno);
        }
      }
      std::vector<std::string> before = Everything(board.Drive());
      RunResult r = board.Door(Keys(c));
      EXPECT_EQ(r.exit_code, k.exit_code) << r.out;
      char report[32];
      snprintf(report, sizeof report, "Runtime error %03d at ", k.exit_code);
      EXPECT_NE(r.out.find(report), std::string::npos) << r.out;
      if (!k.directory) {
        EXPECT_EQ(board.Read("C/KILLARCS.BAT"), "DEL C:\\OLD.ARC\r\n");
      }
      // E's line comes once its work directory is gone: the next caller's
      // E does not meet it.
      EXPECT_FALSE(board.Exists("C/_$LHTMP"));
      // E writes its line last, after its programs.
      if (std::string(c.letter) != "E") {
        EXPECT_EQ(Added(before, board.Drive()), std::vector<std::string>{});
      }
    }
  }
}

TEST(HostFaultsTest, NoInterpreter) {
  NEED_PROGRAMS_AND_TOOLS();
  // The door does not look whether its interpreter started: every choice
  // runs its steps and texts to the end; a conversion finds nothing made,
  // says so, and leaves no line.
  struct Case {
    const char* keys;
    const char* seen;
    const char* line;  // the cleanup line, if any
  } cases[] = {
      {"V\r\nGAMES\r\n\r\nQ\r\n", "Press [ENTER] to contine: ", nullptr},
      {"D\r\nGAMES\r\n\r\nn\r\n\r\nQ\r\n", "--------End Display--------", nullptr},
      {"F\r\n1\r\ny\r\n\r\nQ\r\n", "Hit [Enter] to continue", nullptr},
      {"S\r\nGAMES\r\n\r\nQ\r\n", "Conversion failed, no GAMES.ARC was made.", ".ARC"},
      {"P\r\nGAMES\r\n\r\nQ\r\n", "Conversion failed, no GAMES.PAK was made.", ".PAK"},
      {"L\r\nGAMES\r\n\r\nQ\r\n", "Conversion failed, no GAMES.LZH was made.", ".LZH"},
      {"E\r\nGAMES\r\n\r\nQ\r\n", "Conversion failed, no GAMES.EXE was made.", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    DriveBoard board;
    board.Populate({{"README.TXT", "Read me.\r\n"}});
    std::remove(board.Path("C/COMMAND.COM").c_str());
    std::vector<std::string> before = Everything(board.Drive());
    RunResult r = board.Door(k.keys, "/q");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(k.seen), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, kPlainMenu), 2) << r.out;
    if (k.line != nullptr) {
      // Written before the work, and taken back: nothing was made.
      EXPECT_EQ(board.Read("C/KILLARCS.BAT"), "");
      EXPECT_EQ(Added(before, board.Drive()),
                (std::vector<std::string>{"./.KILLARCS.MADE\n", "./KILLARCS.BAT\n"}));
    } else {
      EXPECT_EQ(Added(before, board.Drive()), std::vector<std::string>{});
    }
  }
}

TEST(HostFaultsTest, AMissingArchiver) {
  NEED_PROGRAMS_AND_TOOLS();
  NEED_OWN_MOUNTS();
  // Our programs' directory without one of them: the interpreter says so
  // as DOS does, and the door goes on to its texts with nothing left over
  // (a conversion says that it made nothing).
  struct Case {
    const char* keys;
    const char* hidden;
    const char* seen;
  } cases[] = {
      {"V\r\nGAMES\r\n\r\nQ\r\n", "pkzip", "Press [ENTER] to contine: "},
      {"S\r\nGAMES\r\n\r\nQ\r\n", "pkunzip", "Conversion failed, no GAMES.ARC was made."},
      {"P\r\nGAMES\r\n\r\nQ\r\n", "pak", "Conversion failed, no GAMES.PAK was made."},
      {"L\r\nGAMES\r\n\r\nQ\r\n", "lharc", "Conversion failed, no GAMES.LZH was made."},
      {"E\r\nGAMES\r\n\r\nQ\r\n", "zip2exe", "Conversion failed, no GAMES.EXE was made."},
  };
  const std::string libexec = BuildDir() + "/libexec";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hidden);
    DriveBoard board;
    board.Populate({{"README.TXT", "Read me.\r\n"}});
    std::string programs = board.Path("programs");
    board.MakeDir("programs");
    for (const auto& entry : fs::directory_iterator(libexec)) {
      if (entry.path().filename() != k.hidden) {
        fs::copy_file(entry.path(), programs + "/" + entry.path().filename().string());
      }
    }
    std::vector<std::string> before = Everything(board.Drive());
    Mount without;
    ASSERT_TRUE(Mount::Bind(without, programs, libexec, false)) << strerror(errno);
    RunResult r = board.Door(k.keys);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Bad command or file name\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(k.seen), std::string::npos) << r.out;
    std::vector<std::string> added = Added(before, board.Drive());
    // The list and its record file, made with the line taken back.
    for (const char* bookkeeping : {"./KILLARCS.BAT\n", "./.KILLARCS.MADE\n"}) {
      added.erase(std::remove(added.begin(), added.end(), bookkeeping), added.end());
    }
    // Without PKUNZIP there is nothing to pack, and no archive of no member
    // is made.
    EXPECT_EQ(added, std::vector<std::string>{});
    if (board.Exists("C/KILLARCS.BAT")) {
      EXPECT_EQ(board.Read("C/KILLARCS.BAT"), "");
    }
    EXPECT_FALSE(board.Exists("C/_$LHTMP"));
  }
}

TEST(HostFaultsTest, AProgramKilledWhileItWorks) {
  NEED_PROGRAMS_AND_TOOLS();
  // SIGKILL, as the kernel's out-of-memory killer or a sysop sends it, to
  // a program while it works, or to the interpreter running it: the door
  // goes on to its texts; no part of an archive or member, under its own
  // name or a temporary one, is left in the area or the work directory,
  // and no process runs on.
  Files members = {{"NOISE.BIN", NoiseBytes(24 << 20, 5)}};
  // Few members: the line is not read while the programs are watched, and
  // must hold their lines.
  for (int i = 0; i < 16; ++i) members["TEXT" + std::to_string(i) + ".TXT"] = Text(1 << 20);
  struct Case {
    const char* keys;
    const char* working;  // the program caught writing
    const char* where;    // into this directory of the drive
    const char* victim;   // the one killed then
    const char* ext;
  } cases[] = {
      {"S\r\nGAMES\r\n", "pkunzip", "_$LHTMP", "pkunzip", ".ARC"},
      {"S\r\nGAMES\r\n", "pak", "FILES", "pak", ".ARC"},
      {"L\r\nGAMES\r\n", "lharc", "FILES", "lharc", ".LZH"},
      {"E\r\nGAMES\r\n", "zip2exe", "_$LHTMP", "zip2exe", ".EXE"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.keys).substr(0, 1) + ", " + k.victim + " killed");
    DriveBoard board;
    board.Populate(members);
    LiveCaller caller(board, LineKind::kSocket, board.Options(""));
    caller.Type(k.keys);
    const std::string where = board.Path("C/") + k.where + "/";
    std::vector<pid_t> victims;
    // Each look scans /proc, slow on a busy machine or under the
    // sanitizers: 20000 looks, for 5 s at most.
    const double give_up = Now() + 5;
    for (int i = 0; i < 20000 && victims.empty() && Now() < give_up; ++i) {
      for (pid_t pid : caller.Running(k.working)) {
        if (WritesInto(pid, where)) victims = caller.Running(k.victim);
      }
    }
    // ZIP2EXE copies its ZIP in the kernel in milliseconds and may be done
    // before it is caught: then nothing is killed, and the checks below
    // still hold.
    ASSERT_TRUE(!victims.empty() || std::string(k.victim) == "zip2exe")
        << "caught no " << k.victim << " at work: " << caller.screen();
    for (pid_t pid : victims) kill(pid, SIGKILL);
    // The completion text, or the word that nothing was made.
    ASSERT_TRUE(caller.WaitFor("continue\r\n")) << caller.screen();
    caller.Type("\r\nQ\r\n");
    RunResult r = caller.Finish();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
    // After PKUNZIP was cut short the archiver packs what it had unpacked:
    // whole members only. A program that ended its work just before the
    // kill (ZIP2EXE copies its ZIP in the kernel, in milliseconds) leaves
    // its archive whole, and listed.
    std::string packed = std::string("GAMES") + k.ext;
    const std::string list = board.Exists("C/KILLARCS.BAT") ? board.Read("C/KILLARCS.BAT") : "";
    // A line for exactly the file made.
    EXPECT_EQ(list, board.Exists("C/FILES/" + packed) ? "DEL C:\\FILES\\" + packed + "\r\n" : "");
    if (board.Exists("C/FILES/" + packed)) {
      const std::string path = board.Path("C/FILES/" + packed);
      if (std::string(k.victim) == "pkunzip") {
        ExpectWholeMembersOnly(Choices()[0], path, members);
      } else {
        for (const Choice& c : Choices()) {
          if (c.ext != std::string(k.ext)) continue;
          bool ok = false;
          std::string log;
          ExtractWith(c.tools[0], path, &ok, &log);
          EXPECT_TRUE(ok) << packed << " left in the area is not whole: " << log;
        }
        EXPECT_NE(board.Read("C/KILLARCS.BAT").find("GAMES" + std::string(k.ext)),
                  std::string::npos);
      }
      std::remove(path.c_str());
    }
    EXPECT_EQ(board.List("C/FILES"), (std::vector<std::string>{"FILES.BBS", "GAMES.ZIP"}));
    EXPECT_FALSE(board.Exists("C/_$LHTMP"));
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  }

  // The interpreter runs a program itself in its place, but stays to run a
  // pipeline: F's TYPE | MORE, MORE waiting on the caller's key.
  DriveBoard board;
  board.Populate({{"README.TXT", "Read me.\r\n"}});
  board.Write("C/FILES/FILES.BBS", Text(20000));
  LiveCaller caller(board, LineKind::kSocket, board.Options("F\r\n1\r\nn\r\n", "/q"));
  ASSERT_TRUE(caller.WaitFor("-- More --")) << caller.screen();
  std::vector<pid_t> interpreters = caller.Running("COMMAND.COM");
  ASSERT_FALSE(interpreters.empty());
  for (pid_t pid : interpreters) kill(pid, SIGKILL);
  ASSERT_TRUE(caller.WaitFor("Hit [Enter] to continue")) << caller.screen();
  caller.Type("\r\nQ\r\n");
  RunResult r = caller.Finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarlo_test
