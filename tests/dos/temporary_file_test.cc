/*
 * Checks that a temporary file leaves nothing behind, however the program ends, and replaces its
 * target only when told to. Cases that may kill the process run through RunChild, which works in a
 * scratch directory and hands back the wait status; the parent then lists what remains there. The
 * renaming test stays in the test process, so it changes directory and back itself.
 */
#include "dos/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace dos {
namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  return names;
}

// In a child working in `dir`: makes a temporary file, then lets `end` end
// the program. Returns the child's wait status.
int RunChild(const std::string& dir, void (*before)(), void (*end)()) {
  pid_t pid = fork();
  if (pid == 0) {
    // SIGQUIT and abort may dump core, and a core file in the directory would count as a leftover.
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(dir.c_str()) != 0) _exit(90);
    // Runs before Create, so that the file is made with the signal already ignored.
    before();
    int code;
    {
      TemporaryFile temp;
      if (temp.Create(".part-") != 0) _exit(91);
      if (write(temp.fd(), "half", 4) != 4) _exit(92);
      end();
      // Still here: the file must still be there too, open, until the end
      // of its scope.
      code = fcntl(temp.fd(), F_GETFD) != -1 ? 0 : 93;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(TemporaryFileTest, RemovedWhenASignalEndsTheProgram) {
  const struct {
    const char* what;
    void (*end)();
    int signal_number;
  } cases[] = {
      {"SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
      {"SIGHUP", [] { raise(SIGHUP); }, SIGHUP},
      {"SIGINT", [] { raise(SIGINT); }, SIGINT},
      {"SIGQUIT", [] { raise(SIGQUIT); }, SIGQUIT},
      {"abort, as std::terminate calls it", [] { abort(); }, SIGABRT},
      // No handler sees it: the file has no name yet.
      {"SIGKILL", [] { raise(SIGKILL); }, SIGKILL},
  };
  for (const auto& c : cases) {
    dos_test::TempTree tree;
    int status = RunChild(
        tree.root(), [] {}, c.end);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": status " << status;
    // The program must still die of the signal it got, so that its parent sees the true cause.
    EXPECT_EQ(WTERMSIG(status), c.signal_number) << c.what;
    EXPECT_TRUE(Names(tree.root()).empty()) << c.what;
  }
}

TEST(TemporaryFileTest, AnIgnoredSignalStaysIgnoredAndTheDestructorRemovesTheFile) {
  dos_test::TempTree tree;
  int status = RunChild(
      tree.root(), [] { signal(SIGHUP, SIG_IGN); }, [] { raise(SIGHUP); });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Names(tree.root()).empty());
}

TEST(TemporaryFileTest, RenamedOntoItsNameOnlyWhenWhole) {
  dos_test::TempTree tree;
  tree.File("KEEP.TXT", "old");
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(tree.root().c_str()), 0);
  {
    TemporaryFile temp;
    ASSERT_EQ(temp.Create(".part-"), 0);
    TemporaryFile second;
    // One temporary file at a time: the second is refused while the first lives.
    EXPECT_EQ(second.Create(".part-"), EBUSY);
    ASSERT_EQ(write(temp.fd(), "new", 3), 3);
    ASSERT_EQ(temp.Finish(static_cast<time_t>(-1)), 0);
    // Without leave to replace, the existing file stays. The temporary one goes at the end of this
    // scope, so the listing below finds one name.
    EXPECT_EQ(temp.RenameTo("KEEP.TXT", false), EEXIST);
  }
  EXPECT_EQ(Names(tree.root()), std::vector<std::string>{"KEEP.TXT"});
  {
    TemporaryFile temp;
    ASSERT_EQ(temp.Create(".part-"), 0);
    ASSERT_EQ(write(temp.fd(), "new", 3), 3);
    ASSERT_EQ(temp.Finish(static_cast<time_t>(-1)), 0);
    EXPECT_EQ(temp.RenameTo("KEEP.TXT", true), 0);
  }
  EXPECT_EQ(Names(tree.root()), std::vector<std::string>{"KEEP.TXT"});
  // Leaves the directory before the tree is deleted.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
}  // namespace dos
