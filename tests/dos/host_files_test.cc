// The host files an archiver reads and writes: the plain files of a
// directory, a file read more than once, and a file replaced only whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/input_file.h"
#include "dos/plain_files.h"
#include "dos/replacing_file.h"
#include "temp_tree.h"

namespace {

using dos_test::TempTree;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::vector<dos::PlainFile>& files) {
  std::vector<std::string> names;
  for (const dos::PlainFile& f : files) names.push_back(f.name);
  return names;
}

TEST(PlainFilesTest, OnlyRegularFilesInNameOrder) {
  TempTree tree;
  tree.File("b.txt", "bb");
  tree.File("A.TXT", "a");
  tree.Dir("SUBDIR");
  tree.File("SUBDIR/inner.txt", "x");
  tree.Link("link.txt", tree.Path("b.txt"));
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  std::vector<dos::PlainFile> files;
  int error = 0;
  ASSERT_TRUE(dos::ListPlainFiles(tree.root(), &files, &error));
  EXPECT_EQ(Names(files), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(files[1].size, 2u);
  EXPECT_FALSE(dos::ListPlainFiles(tree.Path("missing"), &files, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(InputFileTest, ReadsTwiceAndRefusesLinksAndFifos) {
  TempTree tree;
  tree.File("data", "hello");
  tree.Link("link", tree.Path("data"));
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  dos::InputFile in;
  ASSERT_TRUE(in.Open(tree.Path("data")));
  EXPECT_EQ(in.size(), 5u);
  uint8_t buffer[16];
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(in.Read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
    ASSERT_TRUE(in.Rewind());
  }
  EXPECT_FALSE(in.Open(tree.Path("link")));
  EXPECT_EQ(in.error(), ELOOP);
  EXPECT_FALSE(in.Open(tree.Path("fifo")));  // and does not wait for a writer
  EXPECT_EQ(in.error(), EINVAL);
}

TEST(ReplacingFileTest, TargetChangesOnlyOnCommit) {
  TempTree tree;
  tree.File("GAMES.ARC", "old");
  {
    dos::ReplacingFile file;
    ASSERT_TRUE(file.Create(tree.Path("GAMES.ARC")));
    ASSERT_TRUE(file.Write("half", 4));
    EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "old");
    // Destroyed without Commit: abandoned.
  }
  EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "old");
  std::vector<dos::PlainFile> files;
  int error = 0;
  ASSERT_TRUE(dos::ListPlainFiles(tree.root(), &files, &error));
  EXPECT_EQ(Names(files), std::vector<std::string>{"GAMES.ARC"}) << "no temporary file left";

  dos::ReplacingFile file;
  ASSERT_TRUE(file.Create(tree.Path("GAMES.ARC")));
  ASSERT_TRUE(file.Write("new!", 4));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(tree.Path("GAMES.ARC")), "new!");
  ASSERT_TRUE(dos::ListPlainFiles(tree.root(), &files, &error));
  EXPECT_EQ(Names(files), std::vector<std::string>{"GAMES.ARC"});

  EXPECT_FALSE(file.Create(tree.Path("missing/GAMES.ARC")));
  EXPECT_EQ(file.error(), ENOENT);
}

TEST(ReplacingFileTest, GoesBackOverWhatItWrote) {
  // A header filled in after its data, and a tail taken back: writing goes
  // on where the file was cut, and the patch moves nothing.
  TempTree tree;
  dos::ReplacingFile file;
  ASSERT_TRUE(file.Create(tree.Path("GAMES.LZH")));
  ASSERT_TRUE(file.Write("HHHHdata-that-lost", 18));
  ASSERT_TRUE(file.Truncate(8));
  ASSERT_TRUE(file.Write("++", 2));
  ASSERT_TRUE(file.WriteAt(0, "head", 4));
  ASSERT_TRUE(file.Write("!", 1));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(tree.Path("GAMES.LZH")), "headdata++!");
}

}  // namespace
