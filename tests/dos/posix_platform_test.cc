/*
 * Runs PosixPlatform against a real directory tree, real signals and real child processes, and
 * compares the DOS error numbers, handles and paths it gives back with what the host shows. The
 * fixture maps drives C and D to a scratch tree through environment variables and moves the
 * process into C/BBS before Start, which takes the current drive and directory from there. Working
 * directory, environment, signal handlers, signal flags and descriptor 0 belong to the whole
 * process, so a test that changes them puts them back itself or leaves that to TearDown. The two
 * tests outside the fixture fork, so that an exit or a blocked write ends a child and not the test
 * run.
 */
#include "dos/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/signals.h"
#include "temp_tree.h"

namespace dos {
namespace {

using dos_test::TempTree;

// getcwd gives the path with symbolic links resolved, which is why the tree's root is made
// canonical too: the two can be compared as strings. A failure gives an empty string.
std::string HostCwd() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test that
// must tell them apart also asks tree_.Exists.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drive numbers here count from 1 with 0 for the current drive, so C is 3; CurrentDrive and
// SelectDrive count from 0, so there C is 2. The result has neither drive letter nor leading
// backslash, and a root gives an empty string.
std::string CurrentDirOf(PosixPlatform& platform, int drive) {
  char out[kDosDirMax];
  EXPECT_EQ(0, platform.GetCurrentDir(drive, out, sizeof out));
  return out;
}

// A board on drive C, a second drive D, and the door started in C:\BBS.
class PosixPlatformTest : public ::testing::Test {
 protected:
  // The order matters: the old drive variables go before the new ones are set, and the tree, the
  // variables and the working directory must be ready before Start looks at them.
  void SetUp() override {
    saved_cwd_ = HostCwd();
    dos_test::ClearDriveVariables();
    // The flags outlive a single platform object, so a signal raised by an earlier test would
    // otherwise count in this one.
    ClearSignalFlags();
    tree_.Dir("C/BBS/DOORS");
    tree_.Dir("C/BBS/FULL");
    tree_.File("C/BBS/FULL/file");
    tree_.File("C/BBS/Quarlo.cfg", "config");
    tree_.Dir("C/bin");
    tree_.Dir("D/Work");
    setenv("QUARLO_DRIVE_C", tree_.Path("C").c_str(), 1);
    setenv("QUARLO_DRIVE_D", tree_.Path("D").c_str(), 1);
    ASSERT_EQ(0, chdir(tree_.Path("C/BBS").c_str()));
    const char* argv[] = {"quarlo", "/Q", "x"};
    std::string error;
    ASSERT_TRUE(platform_.Start(3, const_cast<char**>(argv), &error)) << error;
  }
  // Runs before the members are destroyed, so the process has left the tree by the time tree_
  // deletes it. RestoreHandlers is also reached by tests that never installed handlers or have
  // already restored them, and has to bear both.
  void TearDown() override {
    platform_.RestoreHandlers();
    ClearSignalFlags();
    dos_test::ClearDriveVariables();
    EXPECT_EQ(0, chdir(saved_cwd_.c_str()));
  }

  std::string saved_cwd_;
  TempTree tree_;
  PosixPlatform platform_;
};

TEST_F(PosixPlatformTest, StartTakesTheDriveTheDirectoryAndTheTail) {
  EXPECT_EQ(2, platform_.CurrentDrive());
  EXPECT_EQ("BBS", CurrentDirOf(platform_, 0));
  EXPECT_EQ("BBS", CurrentDirOf(platform_, 3));
  EXPECT_EQ("", CurrentDirOf(platform_, 4));
  char out[8] = "junk";
  // Drive 5 is E, which has no mapping. The buffer must be emptied even on an error, so the old
  // "junk" may not survive.
  EXPECT_EQ(kInvalidDrive, platform_.GetCurrentDir(5, out, sizeof out));
  EXPECT_STREQ("", out);
  // Three bytes hold two characters and the terminating zero: "BBS" is cut to "BB", and the call
  // still succeeds.
  EXPECT_EQ(0, platform_.GetCurrentDir(0, out, 3));
  EXPECT_STREQ("BB", out);
  EXPECT_STREQ("/Q x", platform_.CommandTail());

  // DOS hands over at most 127 characters of tail.
  const std::string long_argument(100, 'a');
  // Two arguments of 100 characters joined by a space make 201; the cut at 127 leaves the first
  // 100, the space and 26 of the second.
  const char* argv[] = {"quarlo", long_argument.c_str(), long_argument.c_str()};
  PosixPlatform other;
  std::string error;
  ASSERT_TRUE(other.Start(3, const_cast<char**>(argv), &error)) << error;
  EXPECT_EQ((long_argument + " " + long_argument).substr(0, 127), other.CommandTail());
}

TEST_F(PosixPlatformTest, StartOutsideEveryDriveIsASetUpError) {
  // The tree's root is the parent of both drive directories, so it lies on neither drive.
  ASSERT_EQ(0, chdir(tree_.root().c_str()));
  PosixPlatform other;
  std::string error;
  const char* argv[] = {"quarlo"};
  EXPECT_FALSE(other.Start(1, const_cast<char**>(argv), &error));
  // The message must name the directory and the mappings in force, so that whoever sets up the
  // door can see why they do not match.
  EXPECT_NE(std::string::npos, error.find("started in " + tree_.root() + ",")) << error;
  EXPECT_NE(std::string::npos, error.find("QUARLO_DRIVE_C=" + tree_.Path("C"))) << error;
  EXPECT_NE(std::string::npos, error.find("QUARLO_DRIVE_D=" + tree_.Path("D"))) << error;

  // Start is called again on the same object after its failure; a drive mapped to a directory that
  // does not exist must be named by its variable.
  setenv("QUARLO_DRIVE_E", tree_.Path("nothing").c_str(), 1);
  EXPECT_FALSE(other.Start(1, const_cast<char**>(argv), &error));
  EXPECT_NE(std::string::npos, error.find("QUARLO_DRIVE_E=")) << error;
}

// The steps run in order on one platform and build on each other: NewDir is made, refused a second
// time as NEWDIR and removed as newdir, and the last row is refused because the row before it made
// DOORS current.
TEST_F(PosixPlatformTest, DirectoryErrors) {
  enum Op { kMake, kRemove, kChange };
  const struct {
    Op op;
    const char* path;
    int error;
  } steps[] = {
      {kMake, "NewDir", 0},
      {kMake, "NEWDIR", kAccessDenied},  // it exists, whatever the case
      {kMake, "\\", kAccessDenied},
      {kMake, "\\missing\\x", kPathNotFound},
      {kMake, "Q:\\x", kInvalidDrive},
      {kRemove, "\\bbs\\full", kAccessDenied},  // not empty
      {kRemove, "\\nothere", kPathNotFound},
      {kRemove, "\\missing\\x", kPathNotFound},
      {kRemove, "quarlo.cfg", kPathNotFound},  // a file is no directory
      {kRemove, ".", kCurrentDirectory},
      {kRemove, "..\\bbs", kCurrentDirectory},
      {kRemove, "D:\\", kCurrentDirectory},  // D's current directory is its root
      {kRemove, "\\", kAccessDenied},
      {kRemove, "Q:\\x", kInvalidDrive},
      {kRemove, "newdir", 0},
      {kChange, "\\nothere", kPathNotFound},
      {kChange, "quarlo.cfg", kPathNotFound},
      {kChange, "Q:\\", kInvalidDrive},
      {kChange, "doors", 0},
      {kRemove, "\\BBS\\DOORS", kCurrentDirectory},
  };
  for (const auto& step : steps) {
    // Starts at -1 so that a step which made no call could not pass for a success, which is 0.
    int error = -1;
    switch (step.op) {
      case kMake:
        error = platform_.MakeDir(step.path);
        break;
      case kRemove:
        error = platform_.RemoveDir(step.path);
        break;
      case kChange:
        error = platform_.ChangeDir(step.path);
        break;
    }
    EXPECT_EQ(step.error, error) << step.op << " " << step.path;
  }
  // The host must agree with the codes: the directory made above is gone again, while the refused
  // removals left FULL and DOORS in place.
  EXPECT_FALSE(tree_.Exists("C/BBS/NewDir"));
  EXPECT_TRUE(tree_.Exists("C/BBS/FULL/file"));
  EXPECT_EQ("BBS\\DOORS", CurrentDirOf(platform_, 0));
  EXPECT_EQ(tree_.Path("C/BBS/DOORS"), HostCwd());
}

// Each drive remembers a current directory of its own. Changing D's while C is current moves
// neither the current drive nor the host process; the host directory moves when D is selected, and
// goes back to C/BBS when C is.
TEST_F(PosixPlatformTest, TheHostDirectoryFollowsTheCurrentDrive) {
  ASSERT_EQ(0, platform_.ChangeDir("D:\\work"));
  EXPECT_EQ(2, platform_.CurrentDrive());
  EXPECT_EQ(tree_.Path("C/BBS"), HostCwd());
  platform_.SelectDrive(3);
  EXPECT_EQ(3, platform_.CurrentDrive());
  // The DOS side shows the name in capitals although the host directory is called Work.
  EXPECT_EQ("WORK", CurrentDirOf(platform_, 0));
  EXPECT_EQ(tree_.Path("D/Work"), HostCwd());
  platform_.SelectDrive(7);  // unmapped: nothing changes
  EXPECT_EQ(3, platform_.CurrentDrive());
  EXPECT_EQ(tree_.Path("D/Work"), HostCwd());
  ASSERT_EQ(0, platform_.ChangeDir("\\"));
  EXPECT_EQ(tree_.Path("D"), HostCwd());
  platform_.SelectDrive(2);
  EXPECT_EQ(tree_.Path("C/BBS"), HostCwd());
}

// A missing name in a directory that exists is "file not found"; a missing directory, or a file
// used as one, is "path not found". Directories and FIFOs exist but cannot be opened as files, so
// they are "access denied".
TEST_F(PosixPlatformTest, OpenErrors) {
  // A FIFO is refused at once, as a directory is: opening it could wait.
  ASSERT_EQ(0, mkfifo(tree_.Path("C/BBS/pipe.zip").c_str(), 0666));
  const struct {
    const char* path;
    Access access;
    int error;
  } cases[] = {
      {"missing.txt", Access::kRead, kFileNotFound},
      {"\\missing\\x.txt", Access::kRead, kPathNotFound},
      {"quarlo.cfg\\x", Access::kRead, kPathNotFound},
      {"doors", Access::kRead, kAccessDenied},  // a directory
      {"doors", Access::kReadWrite, kAccessDenied},
      {"PIPE.ZIP", Access::kRead, kAccessDenied},
      {"pipe.zip", Access::kReadWrite, kAccessDenied},
      {"Q:x", Access::kRead, kInvalidDrive},
  };
  for (const auto& c : cases) {
    Handle handle = -1;
    EXPECT_EQ(c.error, platform_.Open(c.path, c.access, &handle)) << c.path;
  }
  Handle handle = -1;
  EXPECT_EQ(kAccessDenied, platform_.Create("\\BBS\\DOORS", &handle));
  EXPECT_EQ(kPathNotFound, platform_.Create("\\missing\\x", &handle));
  // PIPE.ZIP has to find the host's pipe.zip whatever the case; otherwise a new file would appear
  // beside it and the call would succeed.
  EXPECT_EQ(kAccessDenied, platform_.Create("PIPE.ZIP", &handle));
  EXPECT_EQ(kAccessDenied, platform_.LockFile("PIPE.ZIP", &handle));
}

TEST_F(PosixPlatformTest, FileRoundTrip) {
  Handle handle = -1;
  ASSERT_EQ(0, platform_.Open("QUARLO.CFG", Access::kRead, &handle));
  EXPECT_FALSE(platform_.IsDevice(handle));
  uint8_t buffer[64];
  int got = 0;
  ASSERT_EQ(0, platform_.Read(handle, buffer, sizeof buffer, &got));
  EXPECT_EQ("config", std::string(buffer, buffer + got));
  // The end of the file is no error: the read succeeds and reports 0 bytes.
  ASSERT_EQ(0, platform_.Read(handle, buffer, sizeof buffer, &got));
  EXPECT_EQ(0, got);
  EXPECT_EQ(0, platform_.Close(handle));

  ASSERT_EQ(0, platform_.Create("New.Txt", &handle));
  const std::string text = "hello world";
  int written = 0;
  ASSERT_EQ(0, platform_.Write(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               &written));
  EXPECT_EQ(11, written);
  int32_t position = -1;
  // Truncate cuts at the current position, so the seek decides what stays: 11 bytes cut at 5 leave
  // "hello", and the seek to the end then reports 5.
  ASSERT_EQ(0, platform_.Seek(handle, 5, SeekFrom::kStart, &position));
  EXPECT_EQ(5, position);
  ASSERT_EQ(0, platform_.Truncate(handle));
  ASSERT_EQ(0, platform_.Seek(handle, 0, SeekFrom::kEnd, &position));
  EXPECT_EQ(5, position);
  EXPECT_EQ(0, platform_.Close(handle));
  EXPECT_EQ("hello", ReadHost(tree_.Path("C/BBS/New.Txt")));

  ASSERT_EQ(0, platform_.Create("NEW.TXT", &handle));  // the same file, cut to nothing
  EXPECT_EQ(0, platform_.Close(handle));
  EXPECT_EQ("", ReadHost(tree_.Path("C/BBS/New.Txt")));
  // A file keeps the spelling it was created with. A second file under the new spelling would mean
  // the lookup had missed the first.
  EXPECT_FALSE(tree_.Exists("C/BBS/NEW.TXT"));
}

TEST_F(PosixPlatformTest, StandardHandlesAreNeitherClosedNorGivenOut) {
  // Closing a standard handle reports success but must leave the descriptor open. The host check
  // below stops at 2, since a test process need not have 3 and 4 open.
  for (Handle h = 0; h <= 4; ++h) EXPECT_EQ(0, platform_.Close(h));
  for (Handle h = 0; h <= 2; ++h) EXPECT_NE(-1, fcntl(h, F_GETFD)) << h;

  // With handles 3 and 4 free, a file still gets a handle above them.
  int saved[5] = {-1, -1, -1, -1, -1};
  for (int fd = 3; fd <= 4; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) {
      saved[fd] = dup(fd);
      close(fd);
    }
  }
  Handle handle = -1;
  // The result is kept and checked further down: a failed ASSERT returns at once and would leave
  // descriptors 3 and 4 unrestored.
  const int error = platform_.Open("quarlo.cfg", Access::kRead, &handle);
  for (int fd = 3; fd <= 4; ++fd) {
    if (saved[fd] >= 0) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
  }
  ASSERT_EQ(0, error);
  EXPECT_GE(handle, 5);
  // With close-on-exec set, a program started by Execute does not inherit the door's open files.
  EXPECT_EQ(FD_CLOEXEC, fcntl(handle, F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(0, platform_.Close(handle));
  // fcntl fails on a closed descriptor, which proves that Close reached the host, unlike for the
  // standard handles.
  EXPECT_EQ(-1, fcntl(handle, F_GETFD));
}

TEST_F(PosixPlatformTest, StandardInputIsTheConsole) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  const int saved = dup(0);
  dup2(fds[0], 0);
  // Six bytes hold one whole line and the start of another. One read must return the first line
  // alone, with its LF turned into CR LF: "ONE\r\n", 5 bytes.
  ASSERT_EQ(6, write(fds[1], "ONE\nTW", 6));
  close(fds[1]);
  uint8_t buffer[128];
  int got = 0;
  PosixPlatform console;  // a fresh console for the new standard input
  const int first = console.Read(kStdInput, buffer, sizeof buffer, &got);
  const std::string line(buffer, buffer + got);
  // Asked while the pipe is still descriptor 0. The checks wait until standard input is back, so a
  // failure cannot leave later tests reading from the pipe.
  const bool device = console.IsDevice(kStdInput);
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  EXPECT_EQ(0, first);
  EXPECT_EQ("ONE\r\n", line);
  EXPECT_TRUE(device);
}

// The handlers found beforehand are noted first, because RestoreHandlers must bring back those and
// not simply the defaults.
TEST_F(PosixPlatformTest, HandlersAreInstalledAndRestored) {
  struct sigaction before_int, before_hup, before_pipe, before_term, now;
  sigaction(SIGINT, nullptr, &before_int);
  sigaction(SIGHUP, nullptr, &before_hup);
  sigaction(SIGPIPE, nullptr, &before_pipe);
  sigaction(SIGTERM, nullptr, &before_term);

  platform_.InstallHandlers();
  sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(before_int.sa_handler, now.sa_handler);
  EXPECT_EQ(0, now.sa_flags & SA_RESTART);  // a waiting read must return
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(SIG_IGN, now.sa_handler);
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_NE(before_term.sa_handler, now.sa_handler);  // it ends the running program first

  EXPECT_FALSE(platform_.BreakRequested());
  // raise returns after the handler has run, so the flag can be checked on the next line without
  // waiting.
  raise(SIGINT);
  EXPECT_TRUE(platform_.BreakRequested());

  // A dead connection is a failed write, not the end of the door.
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // With no reader left, a write fails with EPIPE. It gets that far because SIGPIPE is ignored; by
  // default the signal would end the test process.
  close(fds[0]);
  const uint8_t byte = 'x';
  int written = -1;
  EXPECT_EQ(kWriteFault, platform_.Write(fds[1], &byte, 1, &written));
  EXPECT_EQ(0, written);
  // A pipe counts as a device even under a handle that is not a standard one, while the disk file
  // in FileRoundTrip does not.
  EXPECT_TRUE(platform_.IsDevice(fds[1]));
  close(fds[1]);

  platform_.RestoreHandlers();
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(before_int.sa_handler, now.sa_handler);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(before_hup.sa_handler, now.sa_handler);
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(before_pipe.sa_handler, now.sa_handler);
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(before_term.sa_handler, now.sa_handler);
}

// Writes what the program was given to a file beside it. Builtins only: the
// shell blocks every signal around a fork of its own, which a forked reader
// of its status could catch.
const char kShowArgs[] =
    "#!/bin/sh\n"
    "{ printf '%s\\n' \"$#\" \"[$1]\"; pwd -P\n"
    "  while read -r line; do\n"
    "    case \"$line\" in SigBlk:*|SigIgn:*) printf '%s\\n' \"$line\";; esac\n"
    "  done < /proc/$$/status; } > \"$0.out\"\n";

TEST_F(PosixPlatformTest, ExecutePassesTheTailAsOneArgumentAndTheDirectory) {
  tree_.Executable("C/bin/showargs", kShowArgs);
  platform_.InstallHandlers();
  ASSERT_EQ(0, platform_.ChangeDir("doors"));
  // Double spaces, a wildcard, a redirection, a pipe sign, a variable and a semicolon: a shell, or
  // any splitting into words, would change at least one of them.
  const std::string tail = "/C  pkunzip -o C:\\FILES\\GAMES.ZIP *.* > NUL | more $HOME ;";
  platform_.Execute("C:\\BIN\\SHOWARGS", tail.c_str());

  std::istringstream out(ReadHost(tree_.Path("C/bin/showargs.out")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // The script writes the argument count, the argument in brackets, its directory and two lines of
  // its status, SigBlk before SigIgn as /proc lists them.
  ASSERT_EQ(5u, lines.size()) << out.str();
  EXPECT_EQ("1", lines[0]);
  EXPECT_EQ("[" + tail + "]", lines[1]);
  EXPECT_EQ(tree_.Path("C/BBS/DOORS"), lines[2]);
  // A blocked signal stays blocked across exec, so a mask left over from starting the program
  // would show here.
  EXPECT_EQ("SigBlk:\t0000000000000000", lines[3]);
  // SIGHUP, SIGINT, SIGPIPE and SIGTERM (bits 0, 1, 12 and 14) are back at
  // their defaults.
  ASSERT_EQ(0u, lines[4].rfind("SigIgn:\t", 0)) << lines[4];
  // The 8 characters skipped are "SigIgn:" and the tab. In the hexadecimal mask signal n is bit n
  // - 1, so SIGTERM, 15, is bit 14. Ignored signals stay ignored across exec, and InstallHandlers
  // ignores SIGPIPE, so the child has to undo that.
  const unsigned long long ignored = std::strtoull(lines[4].c_str() + 8, nullptr, 16);
  EXPECT_EQ(0u, ignored & ((1ull << 0) | (1ull << 1) | (1ull << 12) | (1ull << 14))) << lines[4];

  // An empty tail is still passed as one empty argument. The script overwrites its output file, so
  // the text must start with this run's count.
  platform_.Execute("c:\\bin\\showargs", "");
  EXPECT_EQ(0u, ReadHost(tree_.Path("C/bin/showargs.out")).find("1\n[]\n"));
}

// Writes its process group, its own id and the drive variables it was given.
const char kShowGroupAndDrives[] =
    "#!/bin/sh\n"
    "{ awk '{ print $5 }' /proc/$$/stat; echo $$; env | grep '^QUARLO_DRIVE_' | sort; } > "
    "\"$0.out\"\n";

TEST_F(PosixPlatformTest, ExecuteGivesAGroupOfItsOwnAndTheWholeDriveMap) {
  tree_.Executable("C/bin/show", kShowGroupAndDrives);
  platform_.Execute("C:\\BIN\\SHOW", "");
  std::istringstream out(ReadHost(tree_.Path("C/bin/show.out")));
  std::string group, pid;
  std::getline(out, group);
  std::getline(out, pid);
  // A process whose group number equals its own id leads that group; the next check makes sure it
  // is not the test's group.
  EXPECT_EQ(pid, group);
  EXPECT_NE(std::to_string(getpgrp()), group);
  std::string drives((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_EQ("QUARLO_DRIVE_C=" + tree_.Path("C") + "\nQUARLO_DRIVE_D=" + tree_.Path("D") + "\n",
            drives);

  // Drive C by default, the start directory: the program is told so.
  dos_test::ClearDriveVariables();
  PosixPlatform defaulted;
  const char* argv[] = {"quarlo"};
  std::string error;
  ASSERT_TRUE(defaulted.Start(1, const_cast<char**>(argv), &error)) << error;
  tree_.Executable("C/BBS/show", kShowGroupAndDrives);
  // The root of C is now the start directory C/BBS, so C:\SHOW is the script placed there and not
  // the one in C/bin.
  defaulted.Execute("C:\\SHOW", "");
  std::string shown = ReadHost(tree_.Path("C/BBS/show.out"));
  // The line end in the search text makes the path match whole, not as the beginning of a longer
  // one.
  EXPECT_NE(std::string::npos, shown.find("QUARLO_DRIVE_C=" + tree_.Path("C/BBS") + "\n")) << shown;
}

TEST_F(PosixPlatformTest, NothingStartsAfterAHangUpOrDuringABreak) {
  tree_.Executable("C/bin/show", kShowGroupAndDrives);
  platform_.InstallHandlers();
  for (int signal_number : {SIGHUP, SIGINT}) {
    // Without this the hang-up of the first round would still be set in the second, and the break
    // would go untested.
    ClearSignalFlags();
    raise(signal_number);
    platform_.Execute("C:\\BIN\\SHOW", "");
    EXPECT_FALSE(tree_.Exists("C/bin/show.out")) << signal_number;
  }
  ClearSignalFlags();
  // The same call works once the flags are clear, so the missing output above came from the
  // signals and not from a script that cannot run.
  platform_.Execute("C:\\BIN\\SHOW", "");
  EXPECT_TRUE(tree_.Exists("C/bin/show.out"));
}

// A program that takes its time and shows it got to the end.
const char kWorksAWhile[] =
    "#!/bin/sh\n"
    "sleep 3\n"
    "echo done > \"$0.out\"\n";

// The caller's line closing while a program works, the program writing
// nothing to it: a socket or terminal closing is the caller gone, and the
// program is ended as on SIGHUP; a pipe's end is only where scripted input
// stops, and the program works on to its end.
TEST_F(PosixPlatformTest, ALineThatClosesWhileAProgramWorksIsAHangUpUnlessItIsAPipe) {
  tree_.Executable("C/bin/works", kWorksAWhile);
  platform_.InstallHandlers();
  struct Line {
    const char* name;
    bool socket;
    bool hang_up;
  };
  for (const Line& line : {Line{"socket", true, true}, Line{"pipe", false, false}}) {
    SCOPED_TRACE(line.name);
    ClearSignalFlags();
    // A file left by an earlier round would look as if this program had reached its end.
    std::remove(tree_.Path("C/bin/works.out").c_str());
    int fds[2];
    ASSERT_EQ(0, line.socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, fds) : pipe(fds));
    const int saved_input = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    // Descriptor 0 now holds the sole copy of the door's end, so putting standard input back also
    // closes the line.
    close(fds[0]);
    close(fds[1]);  // the caller's end, gone before the program has done
    // The line is already closed when the program starts. The script sleeps for 3 seconds, which
    // leaves Execute time to notice and end it before it writes its file.
    platform_.Execute("C:\\BIN\\WORKS", "");
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    EXPECT_EQ(line.hang_up, HangupSignalled());
    EXPECT_EQ(line.hang_up, platform_.InputEnded());
    EXPECT_EQ(!line.hang_up, tree_.Exists("C/bin/works.out"));
  }
  ClearSignalFlags();
}

// Execute returns no error, so what is tested is that control comes back with the directory
// unchanged: for a missing file, a missing directory, an unmapped drive, a directory, and a file
// without execute permission.
TEST_F(PosixPlatformTest, ExecuteOfAMissingProgramReturns) {
  tree_.File("C/bin/plain.txt", "not a program");
  for (const char* program :
       {"C:\\BIN\\NOTHERE", "\\missing\\x", "Q:\\X", "C:\\BIN", "C:\\BIN\\PLAIN.TXT"}) {
    platform_.Execute(program, "x");
  }
  EXPECT_EQ(tree_.Path("C/BBS"), HostCwd());
}

TEST(PosixPlatformProcess, ExitKeepsTheLowEightBitsAndWriteDirectWritesHandle1) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(fds[1], 1);
    PosixPlatform platform;
    platform.WriteDirect('R');
    platform.WriteDirect('\r');
    // 0x100 + 7 is 263; its low eight bits are 7, the status the parent sees.
    platform.Exit(0x100 + 7);
  }
  // The parent must drop its copy of the write end, or the read loop below would never meet the
  // end of input.
  close(fds[1]);
  std::string out;
  char chunk[8];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) out.append(chunk, n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(7, WEXITSTATUS(status));
  EXPECT_EQ("R\r", out);
}

// The far ends of a caller's line of each kind, the door's end first.
struct Line {
  // -1 marks an end that could not be opened; the test asserts on both before it forks.
  int door = -1;
  int caller = -1;
};

// On a pipe the door gets the write end, because the test only writes from there. On a pty the
// caller is the master and the door the slave. O_NOCTTY keeps the terminal from becoming the
// controlling one, whose closing could bring signals of its own.
Line OpenLine(const std::string& kind) {
  Line line;
  int fds[2];
  if (kind == "pipe" && pipe(fds) == 0) {
    line = {fds[1], fds[0]};
  } else if (kind == "socket" && socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
    line = {fds[0], fds[1]};
  } else if (kind == "pty") {
    line.caller = posix_openpt(O_RDWR | O_NOCTTY);
    if (line.caller >= 0 && grantpt(line.caller) == 0 && unlockpt(line.caller) == 0) {
      line.door = open(ptsname(line.caller), O_RDWR | O_NOCTTY);
    }
  }
  return line;
}

// How the child's write to its caller ended, as its exit code.
constexpr int kWriteEndedShort = 200;
// No row expects this code: it would mean the line took the bytes without ever making the write
// wait.
constexpr int kWriteWentWhole = 201;

TEST(PosixPlatformProcess, AWriteToACallerWhoStoppedReadingReturnsOnASignal) {
  // The caller reads nothing, so the line fills and the write waits; the
  // signal must end that wait on every kind of line, whichever way the
  // write to it goes. A hang-up fails the write (the line counts as gone),
  // a break ends it short with no error.
  struct Case {
    const char* kind;
    int signal_number;
    int exit_code;
  } cases[] = {
      {"pipe", SIGHUP, kWriteFault},   {"pipe", SIGINT, kWriteEndedShort},
      {"socket", SIGHUP, kWriteFault}, {"socket", SIGINT, kWriteEndedShort},
      {"pty", SIGHUP, kWriteFault},    {"pty", SIGINT, kWriteEndedShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ", signal " + std::to_string(c.signal_number));
    const Line line = OpenLine(c.kind);
    ASSERT_GE(line.door, 0);
    ASSERT_GE(line.caller, 0);
    // The handlers and the signal stay within a child made for this case, so no case sees the
    // flags of another. Parent and child both keep the caller's end open, so the write meets a
    // full line and not a closed one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(line.door, 1);
      PosixPlatform platform;
      platform.InstallHandlers();
      // Far more than any line holds for a caller who reads nothing.
      static uint8_t bytes[4 << 20];
      // The buffer is 4,194,304 bytes, and static because that much could overflow the stack.
      memset(bytes, 'x', sizeof bytes);
      int written = 0;
      const int error = platform.Write(1, bytes, sizeof bytes, &written);
      // An error takes precedence and becomes the exit code itself; with no error, the count tells
      // a short write from a whole one. _exit leaves without running the test program's own exit
      // work in the child.
      _exit(error != 0                                 ? error
            : written < static_cast<int>(sizeof bytes) ? kWriteEndedShort
                                                       : kWriteWentWhole);
    }
    // Long enough for the child to fill the line and wait on it.
    const struct timespec pause = {0, 300 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    kill(child, c.signal_number);
    int status = 0;
    // Polling every 10 ms with a limit of 30 seconds turns a write that never returns into a
    // failed test instead of a hung one.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < give_up) {
      const struct timespec tick = {0, 10 * 1000 * 1000};
      nanosleep(&tick, nullptr);
    }
    if (ended == 0) {
      // SIGKILL cannot be handled, so the child surely ends and the waitpid after it cannot block
      // for long.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the write did not return";
    } else {
      // A child killed by the signal itself would mean that no handler had caught it.
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      EXPECT_EQ(c.exit_code, WEXITSTATUS(status));
    }
    close(line.door);
    close(line.caller);
  }
}

}  // namespace
}  // namespace dos
