// What every archiver of ours shares, run end to end on a scratch board:
// a writer ended by SIGTERM mid-run leaves no temporary file and the
// earlier archive as it was, a writer stops within a buffer on a break or
// hang-up, and an archive name that is a FIFO is refused at once instead of
// waiting for a writer that never comes. (The writers' unpack limit is
// tested with the conversions, tests/e2e.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_board.h"
#include "zip_builder.h"

namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;

std::string Libexec(const std::string& program) {
  return quarlo_test::BuildDir() + "/libexec/" + program;
}

// Text that packs, but slowly enough to take a while: `n` bytes.
std::string Text(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"door ",  "board ", "caller ", "archive ", "upload ",
                                       "sysop ", "node ",  "menu ",   "\r\n",     "file "};
  std::string text;
  uint32_t x = seed;
  while (text.size() < n) text += kWords[((x = x * 1103515245 + 12345) >> 24) % 10];
  text.resize(n);
  return text;
}

// Starts `program` with `args` in `cwd` (below the board root), drive C
// the board, its output into the board file `output` (thrown away when
// empty).
pid_t Start(const ScratchBoard& board, const std::string& program,
            const std::vector<std::string>& args, const std::string& cwd,
            const std::string& output = "") {
  std::string drive = "QUARLO_DRIVE_C=" + board.root();
  std::string dir = board.Path(cwd);
  std::string output_path = output.empty() ? "/dev/null" : board.Path(output);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char* envp[] = {path, drive.data(), nullptr};
    execve(program.c_str(), argv.data(), envp);
    _exit(121);
  }
  return pid;
}

// The name in `dir` that begins with `prefix`, or "".
std::string Find(const ScratchBoard& board, const std::string& dir, const std::string& prefix) {
  for (const std::string& name : board.List(dir)) {
    if (name.compare(0, prefix.size(), prefix) == 0) return name;
  }
  return "";
}

// The size of the temporary file the program is writing in `dir`: a file
// it has open there under a hidden name, or under none yet (a file made
// without a name shows as "#<inode> (deleted)"); -1 when there is none.
long TemporaryFileSize(pid_t pid, const ScratchBoard& board, const std::string& dir,
                       const std::string& prefix) {
  const std::string proc = "/proc/" + std::to_string(pid) + "/fd/";
  const std::string in_dir = board.Path(dir) + "/";
  for (int fd = 3; fd < 64; ++fd) {
    const std::string link = proc + std::to_string(fd);
    char target[4096];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string path(target, static_cast<size_t>(n));
    if (path.rfind(in_dir, 0) != 0) continue;
    std::string name = path.substr(in_dir.size());
    struct stat info;
    if ((name.rfind(prefix, 0) == 0 || name[0] == '#') && stat(link.c_str(), &info) == 0) {
      return static_cast<long>(info.st_size);
    }
  }
  return -1;
}

bool WritesTemporaryFile(pid_t pid, const ScratchBoard& board, const std::string& dir,
                         const std::string& prefix) {
  return TemporaryFileSize(pid, board, dir, prefix) >= 0;
}

// The bytes the process has read so far, from /proc (a process that has
// ended but is not yet waited for still tells).
long long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST(ArchiverProgramsTest, AWriterEndedBySigtermLeavesNoTemporaryFileAndTheEarlierArchive) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* target_dir;  // below the board root
    const char* target;
  } cases[] = {
      {"pak", {"A", "/WA", "C:\\FILES\\GAMES.PAK"}, "FILES", "GAMES.PAK"},
      {"lharc", {"a", "/m", "C:\\FILES\\GAMES.LZH"}, "FILES", "GAMES.LZH"},
      {"zip2exe", {"GAMES"}, "WORK", "GAMES.EXE"},
  };
  std::vector<zip_test::TestMember> members;
  for (int i = 0; i < 4; ++i) {
    members.push_back(zip_test::TestMember::Stored("PART" + std::to_string(i) + ".TXT",
                                                   Text(8 << 20, static_cast<uint32_t>(i))));
  }
  const std::string zip = zip_test::BuildZip(members);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string earlier = std::string("the earlier ") + c.target;
    const std::string temporary_prefix = std::string(".") + c.target + ".";
    // The signal must come while the temporary file is written: the
    // program is stopped once it writes one and signalled only if it still
    // does (a run that finished first is tried again).
    bool signalled = false;
    for (int attempt = 0; attempt < 5 && !signalled; ++attempt) {
      ScratchBoard board;
      board.MakeDir("FILES");
      board.MakeDir("WORK");
      board.Write(std::string(c.target_dir) + "/" + c.target, earlier);
      board.Write("WORK/GAMES.ZIP", zip);
      for (int i = 0; i < 4; ++i) {
        board.Write("WORK/F" + std::to_string(i) + ".TXT", members[static_cast<size_t>(i)].data);
      }
      pid_t pid = Start(board, Libexec(c.program), c.args, "WORK");
      ASSERT_GT(pid, 0);
      int status = 0;
      bool ended = false;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!WritesTemporaryFile(pid, board, c.target_dir, temporary_prefix)) {
        if (waitpid(pid, &status, WNOHANG) == pid || std::chrono::steady_clock::now() > deadline) {
          ended = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (ended) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
        }
        continue;
      }
      kill(pid, SIGSTOP);
      ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
      if (WIFSTOPPED(status) && WritesTemporaryFile(pid, board, c.target_dir, temporary_prefix)) {
        kill(pid, SIGTERM);
        signalled = true;
      }
      kill(pid, SIGCONT);
      if (WIFSTOPPED(status)) {
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
      }
      if (!signalled) continue;
      ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
      std::vector<std::string> left = board.List(c.target_dir);
      if (std::string(c.target_dir) == "WORK") {
        EXPECT_TRUE(Find(board, "WORK", ".").empty()) << "a temporary file was left";
      } else {
        EXPECT_EQ(left, std::vector<std::string>{c.target}) << "a temporary file was left";
      }
      EXPECT_EQ(board.Read(std::string(c.target_dir) + "/" + c.target), earlier);
    }
    EXPECT_TRUE(signalled) << "the program never ran long enough to be signalled mid-run";
  }
}

// A break or a hang-up in the middle of a long member ends the run within
// a buffer: the writer stops reading, says so once, adds no progress line
// for the member it throws away, and leaves no archive.
TEST(ArchiverProgramsTest, AWriterStopsWithinABufferOnABreakOrHangUp) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* target;
    int signal;
    const char* said;
  } cases[] = {
      {"lharc", {"a", "/m", "C:\\FILES\\GAMES.LZH"}, "GAMES.LZH", SIGHUP, "LHARC: interrupted"},
      {"lharc", {"a", "/m", "C:\\FILES\\GAMES.LZH"}, "GAMES.LZH", SIGINT, "LHARC: interrupted"},
      {"pak", {"A", "/WA", "C:\\FILES\\GAMES.PAK"}, "GAMES.PAK", SIGHUP, "PAK: interrupted"},
      {"pak", {"A", "/WA", "/C", "C:\\FILES\\GAMES.ARC"}, "GAMES.ARC", SIGINT, "PAK: interrupted"},
  };
  const long long kFile = 48 << 20;
  const std::string big = Text(static_cast<size_t>(kFile), 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + strsignal(c.signal));
    ScratchBoard board;
    board.MakeDir("FILES");
    board.MakeDir("WORK");
    board.Write("WORK/BIG.TXT", big);
    pid_t pid = Start(board, Libexec(c.program), c.args, "WORK", "OUT.TXT");
    ASSERT_GT(pid, 0);
    // Well inside the member: the archive has a megabyte of its data.
    const std::string prefix = std::string(".") + c.target + ".";
    int status = 0;
    double deadline = quarlo_test::Now() + 120;
    while (TemporaryFileSize(pid, board, "FILES", prefix) < (1 << 20)) {
      ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << "ended before the signal";
      ASSERT_LT(quarlo_test::Now(), deadline) << "never reached the member's data";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGSTOP);
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    const long long read_before = BytesRead(pid);
    ASSERT_GT(read_before, 0);
    kill(pid, c.signal);
    kill(pid, SIGCONT);
    // Ended, and left unwaited so that /proc still tells what it read.
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    const long long read_after = BytesRead(pid);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_LT(read_after - read_before, 4 << 20)
        << "read on after the signal, of a file of " << kFile << " bytes";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string out = board.Read("OUT.TXT");
    EXPECT_EQ(out.find("Adding:"), std::string::npos) << out;
    const std::string said = std::string(c.said) + "; no archive written\r\n";
    EXPECT_TRUE(out.ends_with(said)) << out;
    EXPECT_EQ(out.find(said), out.size() - said.size()) << "said more than once: " << out;
    EXPECT_TRUE(board.List("FILES").empty()) << "an archive or a temporary file was left";
  }
}

TEST(ArchiverProgramsTest, AFifoNamedAsTheArchiveIsRefusedAtOnce) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {"pkunzip",
       {"-o", "GAMES.ZIP"},
       "PKUNZIP: GAMES.ZIP: not a regular file (a pipe, socket or device)"},
      {"pkunzip",
       {"-c", "GAMES.ZIP"},
       "PKUNZIP: GAMES.ZIP: not a regular file (a pipe, socket or device)"},
      {"pkzip",
       {"-v", "GAMES.ZIP"},
       "PKZIP: GAMES.ZIP: not a regular file (a pipe, socket or device)"},
      {"zip2exe", {"GAMES"}, "ZIP2EXE: GAMES.ZIP: not a regular file (a pipe, socket or device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + std::string(" ") + c.args[0]);
    ScratchBoard board;
    board.MakeDir("WORK");
    ASSERT_EQ(mkfifo(board.Path("WORK/GAMES.ZIP").c_str(), 0666), 0);
    RunOptions options;
    options.cwd = "WORK";
    options.args = c.args;
    options.timeout_seconds = 60;  // a hang, not a slow machine
    RunResult r = board.Run(Libexec(c.program), options);
    ASSERT_FALSE(r.timed_out) << "the open waited on the FIFO";
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), c.line) << r.out;
    EXPECT_EQ(board.List("WORK"), std::vector<std::string>{"GAMES.ZIP"});
  }
}

// A drive map that cannot be started is the sysop's problem: each writer
// says so on standard error, in the wording every program of ours uses,
// and writes nothing on the caller's line.
TEST(ArchiverProgramsTest, ABadDriveMapIsToldOnStandardErrorOnly) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"pak", {"A", "/WA", "/C", "C:\\GAMES.ARC"}, "PAK: drive map: "},
      {"lharc", {"a", "/m", "C:\\GAMES.LZH"}, "LHARC: drive map: "},
      {"zip2exe", {"C:\\GAMES"}, "ZIP2EXE: drive map: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ScratchBoard board;
    board.MakeDir("WORK");
    RunOptions options;
    options.cwd = "WORK";
    options.args = c.args;
    options.env = {{"QUARLO_DRIVE_C", "/nonexistent/board"}};
    RunResult r = board.Run(Libexec(c.program), options);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
