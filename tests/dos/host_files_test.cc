// A file replaced only whole, as the archivers write theirs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/replacing_file.h"
#include "temp_tree.h"

namespace {

using dos_test::TempTree;

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a lost target would fail the
  // comparisons with "old".
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order of the entries is unspecified; the callers expect a single name, so it does not matter
// to them.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(ReplacingFileTest, TargetChangesOnlyOnCommit) {
  TempTree tree;
  tree.File("GAMES.ARC", "old");
  {
    // The inner scope ends this writer's life, so its destructor has run before the directory is
    // looked at.
    dos::ReplacingFile file;
    ASSERT_TRUE(file.Create(tree.Path("GAMES.ARC")));
    ASSERT_TRUE(file.Write("half", 4));
    EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "old");
    // Destroyed without Commit: abandoned.
  }
  EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "old");
  EXPECT_EQ(Names(tree.root()), std::vector<std::string>{"GAMES.ARC"}) << "no temporary file left";

  dos::ReplacingFile file;
  ASSERT_TRUE(file.Create(tree.Path("GAMES.ARC")));
  ASSERT_TRUE(file.Write("new!", 4));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "new!");
  EXPECT_EQ(Names(tree.root()), std::vector<std::string>{"GAMES.ARC"});

  // The same object is used again after its Commit. A missing directory is reported by Create,
  // before anything is written.
  EXPECT_FALSE(file.Create(tree.Path("missing/GAMES.ARC")));
  EXPECT_EQ(file.error(), ENOENT);
}

TEST(ReplacingFileTest, AWriterKilledBeforeCommitLeavesNothing) {
  // SIGKILL reaches no handler and runs no destructor.
  TempTree tree;
  tree.File("GAMES.ARC", "old");
  pid_t writer = fork();
  if (writer == 0) {
    dos::ReplacingFile file;
    // The child kills itself only after both calls succeed. Otherwise it leaves by _exit, which
    // keeps it from running the rest of the test, and the parent sees a plain exit instead of a
    // signal.
    if (file.Create(tree.Path("GAMES.ARC")) && file.Write("half", 4)) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  // Waits for the child to be gone, so the directory is read in its final state.
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer could not write";
  EXPECT_EQ(Names(tree.root()), std::vector<std::string>{"GAMES.ARC"});
  EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "old");
}

TEST(ReplacingFileTest, GoesBackOverWhatItWrote) {
  // A header filled in after its data, and a tail taken back: writing goes
  // on where the file was cut, and the patch moves nothing.
  TempTree tree;
  dos::ReplacingFile file;
  ASSERT_TRUE(file.Create(tree.Path("GAMES.LZH")));
  ASSERT_TRUE(file.Write("HHHHdata-that-lost", 18));
  // Cuts the 18 bytes to "HHHHdata", so "++" goes in at 8 and 9.
  ASSERT_TRUE(file.Truncate(8));
  ASSERT_TRUE(file.Write("++", 2));
  // Replaces "HHHH" without moving the writing position: the "!" that follows lands at 10, where a
  // moved position would have put it at 4.
  ASSERT_TRUE(file.WriteAt(0, "head", 4));
  ASSERT_TRUE(file.Write("!", 1));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(tree.Path("GAMES.LZH")), "headdata++!");
}

}  // namespace
