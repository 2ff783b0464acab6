/*
 * Runs DriveMap against real directories in a scratch tree, turning DOS paths into host paths and
 * host directories into a drive and a DOS directory. The main fixture maps C and D, enters C/BBS
 * and moves D to Sub; the relative paths in the tests count on that state. Other tests build their
 * own maps, to see which drive takes a host directory when roots nest and how the QUARLO_DRIVE_
 * variables choose the roots. Failed directory changes are checked for what they leave alone as
 * well as for their code.
 */
#include "dos/drive_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <new>
#include <string>

#include "counting_new.h"
#include "dos/dos_error.h"
#include "temp_tree.h"

namespace dos {
namespace {

using dos_test::TempTree;

// Drives are numbered from A as 0, so C is 2 and D is 3.
constexpr int kC = 2;
constexpr int kD = 3;

// Drive C: a board with a few directories; drive D: a second tree.
class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Dir("C/BBS/DOORS");
    tree_.Dir("C/BBS/files");
    tree_.File("C/BBS/DOORS/Quarlo.cfg", "x");
    tree_.File("C/BBS/files/Games.ZIP", "x");
    tree_.Dir("C/Mixed");
    // This pair and the two below need a host file system that tells case apart. On one that folds
    // case, the second name would reach the first entry and the tests of the choice between them
    // would mean nothing.
    tree_.File("C/Mixed/readme", "lower");
    tree_.File("C/Mixed/README", "upper");
    tree_.Dir("C/Pick");
    tree_.File("C/Pick/Alpha");
    tree_.File("C/Pick/aLPHA");
    tree_.Dir("C/Kind");
    tree_.File("C/Kind/Area");  // a file and a directory that differ in case
    tree_.Dir("C/Kind/AREA");
    tree_.File("C/Kind/AREA/inside.txt");
    tree_.File("C/notdir", "x");
    tree_.Link("C/Lnk", "BBS");
    tree_.Dir("D/Sub");
    tree_.File("D/Sub/X.dat");
    ASSERT_TRUE(map_.MapDrive(kC, tree_.Path("C")));
    ASSERT_TRUE(map_.MapDrive(kD, tree_.Path("D")));
    // The roots must be mapped before a host directory can be found under one. Entering C/BBS also
    // makes C the current drive, and the change on D afterwards moves D's own directory without
    // leaving C, so each test starts at C:\BBS with D at \SUB.
    ASSERT_TRUE(map_.EnterHostDirectory(tree_.Path("C/BBS")));
    ASSERT_EQ(0, map_.ChangeDir("D:\\SUB"));
  }

  // An empty name gives the root of drive C without a trailing slash, the form HostCurrentDir
  // returns, so the two compare equal as strings.
  std::string C(const std::string& rel) const { return tree_.Path(rel.empty() ? "C" : "C/" + rel); }

  TempTree tree_;
  DriveMap map_;
};

struct ResolveCase {
  const char* dos_path;
  // Zero means success. The failing rows hold a null host, which the test does not read because it
  // compares paths only when the error is 0.
  int error;
  const char* host;  // below the scratch tree
};

// A last name that matches nothing still resolves, as a file about to be created would need, while
// a missing name before it is kPathNotFound. "..\..\..\BBS" starts in C:\BBS: the first ".."
// reaches the root, the next two stay there, and BBS is then found. For "\kind\area" neither entry
// matches exactly, and AREA wins over Area because 'R' (0x52) sorts before 'r' (0x72).
const ResolveCase kResolveCases[] = {
    {"C:\\bbs\\doors\\quarlo.CFG", 0, "C/BBS/DOORS/Quarlo.cfg"},
    {"\\BBS/Files\\games.zip", 0, "C/BBS/files/Games.ZIP"},  // both separators
    {"//bbs//files//", 0, "C/BBS/files"},
    {"doors\\QUARLO.CFG", 0, "C/BBS/DOORS/Quarlo.cfg"},  // relative to C:\BBS
    {"", 0, "C/BBS"},
    {"C:", 0, "C/BBS"},
    {".", 0, "C/BBS"},
    {"..", 0, "C"},
    {"..\\..\\..\\BBS", 0, "C/BBS"},  // ".." at the root stays there
    {"\\..\\..", 0, "C"},
    {".\\DOORS\\.\\..\\files", 0, "C/BBS/files"},
    {"\\BBS\\doors\\..\\..\\..\\mixed\\readme", 0, "C/Mixed/readme"},
    {"\\MIXED\\README", 0, "C/Mixed/README"},  // the exact name first
    {"\\mixed\\readme", 0, "C/Mixed/readme"},
    {"\\mixed\\ReadMe", 0, "C/Mixed/README"},  // no exact name: the smallest byte-wise
    {"\\pick\\alpha", 0, "C/Pick/Alpha"},
    {"\\kind\\area\\INSIDE.TXT", 0, "C/Kind/AREA/inside.txt"},  // on the way: directories only
    {"\\kind\\area", 0, "C/Kind/AREA"},
    {"\\lnk\\doors", 0, "C/Lnk/DOORS"},              // a linked directory on the way
    {"\\BBS\\NewFile.Txt", 0, "C/BBS/NewFile.Txt"},  // a new file keeps its case
    {"\\bbs\\New\\", 0, "C/BBS/New"},
    {"\\missing\\x.txt", kPathNotFound, nullptr},
    {"\\bbs\\missing\\x.txt", kPathNotFound, nullptr},
    {"\\notdir\\x", kPathNotFound, nullptr},
    {"D:x.dat", 0, "D/Sub/X.dat"},  // relative to D's own current directory
    {"d:..\\sub\\x.DAT", 0, "D/Sub/X.dat"},
    {"d:\\", 0, "D"},
    {"Q:\\x", kInvalidDrive, nullptr},
    {"q:", kInvalidDrive, nullptr},
    {"1:x", kInvalidDrive, nullptr},
};

TEST_F(DriveMapTest, Resolve) {
  for (const ResolveCase& c : kResolveCases) {
    char host[kHostPathMax];
    EXPECT_EQ(c.error, map_.Resolve(c.dos_path, host)) << c.dos_path;
    if (c.error == 0) {
      EXPECT_EQ(tree_.Path(c.host), host) << c.dos_path;
    }
  }
}

TEST_F(DriveMapTest, ResolveAllocatesNothing) {
  char host[kHostPathMax];
  const long counting = dos_test::AllocationCount();
  // Shows that the counter moves at all; otherwise an unchanged count below would prove nothing.
  delete new std::string(64, 'x');
  ASSERT_GT(dos_test::AllocationCount(), counting) << "the counting operator new is not in use";
  // Read again because the probe above has raised the count. No assertion stands between here and
  // the final check, as gtest may allocate for itself.
  const long before = dos_test::AllocationCount();
  // The table's failing rows run too, so the error paths are held to the same rule.
  for (const ResolveCase& c : kResolveCases) map_.Resolve(c.dos_path, host);
  map_.ChangeDir("\\mixed");
  map_.ChangeDir("\\bbs");
  map_.HostCurrentDir(host);
  EXPECT_EQ(before, dos_test::AllocationCount());
}

TEST_F(DriveMapTest, ChangeDirShowsUpperCaseAndKeepsTheHostCase) {
  EXPECT_EQ(0, map_.ChangeDir("\\bbs\\files"));
  // The DOS form has neither a drive letter nor a leading backslash, which is why the root further
  // down is an empty string.
  EXPECT_STREQ("BBS\\FILES", map_.CurrentDir(kC));
  char host[kHostPathMax];
  ASSERT_EQ(0, map_.HostCurrentDir(host));
  EXPECT_EQ(C("BBS/files"), host);

  // Starts from C:\BBS\FILES: ".." goes back to BBS, and "doors" then finds the host's DOORS.
  EXPECT_EQ(0, map_.ChangeDir("..\\doors"));
  EXPECT_STREQ("BBS\\DOORS", map_.CurrentDir(kC));
  EXPECT_EQ(0, map_.ChangeDir("C:\\"));
  EXPECT_STREQ("", map_.CurrentDir(kC));
  ASSERT_EQ(0, map_.HostCurrentDir(host));
  EXPECT_EQ(C(""), host);
}

// A missing last name, which Resolve accepts, is an error for ChangeDir, and so is an existing
// file. The rows share one map, so a change let through by one row would also show in the rows
// after it.
TEST_F(DriveMapTest, ChangeDirFailuresChangeNothing) {
  const struct {
    const char* path;
    int error;
  } cases[] = {
      {"\\missing", kPathNotFound},
      {"\\notdir", kPathNotFound},
      {"\\bbs\\doors\\quarlo.cfg", kPathNotFound},
      {"\\missing\\deeper", kPathNotFound},
      {"Q:\\", kInvalidDrive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error, map_.ChangeDir(c.path)) << c.path;
    EXPECT_STREQ("BBS", map_.CurrentDir(kC)) << c.path;
    EXPECT_EQ(kC, map_.current_drive()) << c.path;
  }
}

TEST_F(DriveMapTest, ChangeDirOnAnotherDriveLeavesTheCurrentDrive) {
  // The fixture left D in SUB, so the empty string below shows that this change took effect.
  ASSERT_EQ(0, map_.ChangeDir("D:\\"));
  EXPECT_EQ(kC, map_.current_drive());
  EXPECT_STREQ("", map_.CurrentDir(kD));
  EXPECT_STREQ("BBS", map_.CurrentDir(kC));
  EXPECT_TRUE(map_.SelectDrive(kD));
  // Drive 5 is not mapped. The refused selection must leave D, chosen just before, as the current
  // drive.
  EXPECT_FALSE(map_.SelectDrive(5));
  EXPECT_EQ(kD, map_.current_drive());
}

TEST(DriveMapEnter, DeepestRootWins) {
  TempTree tree;
  tree.Dir("board/FILES/games");
  tree.Dir("board/Doors/quarlo");
  tree.Link("board/link", "Doors");
  DriveMap map;
  ASSERT_TRUE(map.MapDrive(kC, tree.Path("board")));
  // D's root lies inside C's, so board/FILES/games could be FILES\GAMES on C or GAMES on D, and
  // the deeper root takes it. The trailing slash checks that a root given that way still matches.
  ASSERT_TRUE(map.MapDrive(kD, tree.Path("board/FILES") + "/"));

  const struct {
    const char* host_dir;
    bool inside;
    int drive;
    const char* current;
  } cases[] = {
      {"board", true, kC, ""},
      {"board/Doors/quarlo", true, kC, "DOORS\\QUARLO"},
      {"board/link/quarlo", true, kC, "DOORS\\QUARLO"},  // the real directory counts
      {"board/FILES", true, kD, ""},
      {"board/FILES/games", true, kD, "GAMES"},
      {"", false, 0, nullptr},  // the scratch directory holds the board
  };
  // Each successful entry replaces the drive and directory set by the row before. A refused one
  // has no drive or directory to compare, so its row ends early.
  for (const auto& c : cases) {
    EXPECT_EQ(c.inside, map.EnterHostDirectory(tree.Path(c.host_dir))) << c.host_dir;
    if (!c.inside) continue;
    EXPECT_EQ(c.drive, map.current_drive()) << c.host_dir;
    EXPECT_STREQ(c.current, map.CurrentDir(c.drive)) << c.host_dir;
  }
  EXPECT_FALSE(map.EnterHostDirectory("/"));
  EXPECT_FALSE(map.EnterHostDirectory(tree.Path("board/none")));
}

TEST(DriveMapEnter, RootOfTheHostHoldsEverything) {
  TempTree tree;
  tree.Dir("Area");
  DriveMap map;
  // The root is itself a slash here, so joining it to a directory must not double the separator;
  // the string comparisons below would catch that.
  ASSERT_TRUE(map.MapDrive(kC, "/"));
  ASSERT_TRUE(map.EnterHostDirectory(tree.Path("Area")));
  char host[kHostPathMax];
  ASSERT_EQ(0, map.HostCurrentDir(host));
  EXPECT_EQ(tree.Path("Area"), host);
  ASSERT_EQ(0, map.Resolve("\\..\\..", host));
  EXPECT_STREQ("/", host);
  // Resolve does not move the current directory, so this still starts in Area: up one to the
  // scratch directory, then down again by a name in another case.
  ASSERT_EQ(0, map.Resolve("..\\AREA", host));
  EXPECT_EQ(tree.Path("Area"), host);
}

class DriveMapEnvironment : public ::testing::Test {
 protected:
  // The environment belongs to the whole process. Clearing it before and after keeps a variable
  // from outside or from another test from mapping a drive here.
  void SetUp() override { dos_test::ClearDriveVariables(); }
  void TearDown() override { dos_test::ClearDriveVariables(); }
  TempTree tree_;
};

TEST_F(DriveMapEnvironment, NoVariableMapsTheStartDirectoryAsC) {
  tree_.Dir("start");
  DriveMap map;
  std::string error;
  ASSERT_TRUE(map.LoadFromEnvironment(tree_.Path("start"), &error)) << error;
  EXPECT_STREQ(tree_.Path("start").c_str(), map.Root(kC));
  // Goes through all the drive numbers, so a drive mapped by mistake is found as well as a missing
  // C.
  for (int d = 0; d < kDriveCount; ++d) EXPECT_EQ(d == kC, map.IsMapped(d)) << d;
}

TEST_F(DriveMapEnvironment, OneVariableADrive) {
  tree_.Dir("c");
  tree_.Dir("d/deeper");
  setenv("QUARLO_DRIVE_C", tree_.Path("c").c_str(), 1);
  // "d/deeper/../" is the directory d, and Root must give that plain form back, without the dots
  // or the slash.
  setenv("QUARLO_DRIVE_D", (tree_.Path("d/deeper") + "/../").c_str(), 1);
  DriveMap map;
  std::string error;
  ASSERT_TRUE(map.LoadFromEnvironment(tree_.Path(""), &error)) << error;
  EXPECT_STREQ(tree_.Path("c").c_str(), map.Root(kC));
  EXPECT_STREQ(tree_.Path("d").c_str(), map.Root(kD));
  EXPECT_FALSE(map.IsMapped(4));
}

// One variable for any drive is enough to turn off the default of the start directory as C.
// Loading still succeeds with C unmapped.
TEST_F(DriveMapEnvironment, VariablesWithoutCLeaveCUnmapped) {
  tree_.Dir("d");
  setenv("QUARLO_DRIVE_D", tree_.Path("d").c_str(), 1);
  DriveMap map;
  std::string error;
  ASSERT_TRUE(map.LoadFromEnvironment(tree_.Path(""), &error)) << error;
  EXPECT_FALSE(map.IsMapped(kC));
  EXPECT_TRUE(map.IsMapped(kD));
}

TEST_F(DriveMapEnvironment, BadVariablesAreSetUpErrors) {
  const struct {
    const char* name;
    std::string value;
    const char* message_part;
  } cases[] = {
      {"QUARLO_DRIVE_D", tree_.Path("missing"), "QUARLO_DRIVE_D="},
      {"QUARLO_DRIVE_E", "", "QUARLO_DRIVE_E="},
      {"QUARLO_DRIVE_CD", tree_.Path(""), "QUARLO_DRIVE_CD names no drive"},
      {"QUARLO_DRIVE_1", tree_.Path(""), "QUARLO_DRIVE_1 names no drive"},
  };
  // The start directory passed in exists, so a failure comes from the row's variable. An empty
  // value is an error too and does not count as unset. Each variable is removed before the next
  // row, which would otherwise fail for the wrong reason.
  for (const auto& c : cases) {
    setenv(c.name, c.value.c_str(), 1);
    DriveMap map;
    std::string error;
    EXPECT_FALSE(map.LoadFromEnvironment(tree_.Path(""), &error)) << c.name;
    EXPECT_NE(std::string::npos, error.find(c.message_part)) << error;
    unsetenv(c.name);
  }
  // With the variables gone, the start directory becomes C's root again, so a missing one is an
  // error that names its path.
  DriveMap map;
  std::string error;
  EXPECT_FALSE(map.LoadFromEnvironment(tree_.Path("missing"), &error));
  EXPECT_NE(std::string::npos, error.find(tree_.Path("missing"))) << error;
}

}  // namespace
}  // namespace dos
