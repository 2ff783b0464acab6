/*
 * Covers the way from a command word to a program on the host: which directories are searched,
 * which file a word finds in them, and what is said when the programs are missing.
 * SearchDirectories gives an ordered list and FindProgram takes such a list, so the tests check
 * order as well as content. The fixture gives its tests a temporary tree of their own under root_;
 * the message and path-splitting tests work on plain strings.
 */
#include "shell/program_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dos/drive_map.h"
#include "shell/dos_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quarlo-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Links in the temporary path are resolved once here, so expected paths built from root_ still
    // agree with results in which links have been followed.
    root_ = fs::canonical(pattern).string();
  }
  // Runs even when SetUp fails; root_ is then still empty and nothing is removed.
  void TearDown() override { fs::remove_all(root_); }

  void Make(const std::string& rel, mode_t mode) {
    fs::path path = root_ + "/" + rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    // Sets the mode explicitly, since a file made by a stream is not executable and its mode
    // depends on the umask. The stream is a temporary and is already closed here.
    chmod(path.c_str(), mode);
  }

  std::string root_;
};

TEST_F(ProgramSearchTest, OursFirstThenAbsolutePathEntriesAndNothingInsideADrive) {
  for (const char* dir : {"build/libexec", "prefix/bin", "prefix/libexec/quarlo", "path1", "path2",
                          "board/libexec", "board/bin", "board/files"}) {
    fs::create_directories(root_ + "/" + dir);
  }
  // The link's own path lies outside the board but its target lies inside, so comparing path text
  // alone would let it through.
  fs::create_symlink(root_ + "/board/bin", root_ + "/linked-in");
  dos::DriveMap no_drives;
  dos::DriveMap board;
  ASSERT_TRUE(board.MapDrive(2, root_ + "/board"));
  // The entries `.`, the empty one and `rel` are not absolute and drop out, as does the missing
  // directory. path2 loses its trailing slash. board/bin and the link to it go when the board is
  // mapped; with no drives board/bin stays, and the link adds no second copy of it.
  const std::string path = root_ + "/path1:.::rel:" + root_ + "/path2/:" + root_ +
                           "/board/bin:" + root_ + "/linked-in:" + root_ + "/missing";
  // The last of these lies on the board, so it must be dropped even though it is a known place.
  // The other two keep their order.
  const std::vector<std::string> known = {root_ + "/prefix/libexec/quarlo",
                                          root_ + "/build/libexec", root_ + "/board/files"};
  const struct {
    const char* name;
    std::string self;
    std::vector<std::string> known;
    const dos::DriveMap* drives;
    std::vector<std::string> directories;  // below root_
    // Tells whether one of our own places was usable. PATH entries do not count: the rows with
    // false still list path1 and path2.
    bool ours_found;
  } cases[] = {
      {"the build tree",
       root_ + "/build/quarlo-command",
       {},
       &no_drives,
       {"/build/libexec", "/path1", "/path2", "/board/bin"},
       true},
      {"installed",
       root_ + "/prefix/bin/quarlo-command",
       {},
       &board,
       {"/prefix/libexec/quarlo", "/path1", "/path2"},
       true},
      {"a copy on the board takes the known places",
       root_ + "/board/COMMAND.COM",
       known,
       &board,
       {"/prefix/libexec/quarlo", "/build/libexec", "/path1", "/path2"},
       true},
      {"a copy on the board, nothing known outside it",
       root_ + "/board/COMMAND.COM",
       {root_ + "/board/files", root_ + "/nowhere"},
       &board,
       {"/path1", "/path2"},
       false},
      {"no executable known", "", {}, &board, {"/path1", "/path2"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDirectories found = SearchDirectories(c.self, c.known, path.c_str(), *c.drives);
    std::vector<std::string> expected;
    for (const std::string& d : c.directories) expected.push_back(root_ + d);
    // Comparing whole vectors also catches a wrong order, a duplicate or an extra directory.
    EXPECT_EQ(found.directories, expected);
    EXPECT_EQ(found.ours_found, c.ours_found);
  }
  // A drive at the host's root holds every directory.
  dos::DriveMap everything;
  ASSERT_TRUE(everything.MapDrive(2, "/"));
  // Known places get no exemption: they lie inside the drive too, so the list comes out empty.
  EXPECT_EQ(SearchDirectories(root_ + "/build/quarlo-command", known, path.c_str(), everything)
                .directories,
            std::vector<std::string>{});
}

// The whole text is compared, so a change of wording has to be made here as well. The paths are
// mere strings and need not exist.
TEST(ProgramsNotFoundTest, TheMessageNamesWhereItLooked) {
  std::string message = ProgramsNotFoundMessage("/srv/bbs/COMMAND.COM", {"/usr/libexec/quarlo"});
  EXPECT_EQ(message,
            "quarlo-command: cannot find the archiver programs: none lies beside "
            "/srv/bbs/COMMAND.COM outside the mapped drives, nor in /usr/libexec/quarlo; install "
            "quarlo (make install), or make COMMAND.COM a link to the installed quarlo-command\n");
}

// pkzip exists in three places, so its rows prove that our directory comes before PATH. notexec
// lacks the execute bit and subdir is a directory, and neither counts as a program. Tool is found
// as typed and TOOL2 through its lower-case name. A .COM or .EXE ending is dropped before the
// search, which leaves nothing of `.EXE`. `../path/tool2` would reach a real file if joined to the
// PATH directory, yet a word with a separator finds nothing.
TEST_F(ProgramSearchTest, FindsProgramsByTheirLowerCaseNames) {
  Make("build/libexec/pkzip", 0755);
  Make("build/libexec/notexec", 0644);
  Make("build/quarlo-command", 0755);
  Make("prefix/bin/quarlo-command", 0755);
  Make("prefix/libexec/quarlo/lharc", 0755);
  Make("prefix/libexec/quarlo/pkzip", 0755);
  Make("path/pkzip", 0755);
  Make("path/Tool", 0755);
  Make("path/tool2", 0755);
  fs::create_directories(root_ + "/path/subdir");
  // The build tree's interpreter, then an installed one in bin/.
  dos::DriveMap no_drives;
  std::vector<std::string> built =
      SearchDirectories(root_ + "/build/quarlo-command", {}, (root_ + "/path").c_str(), no_drives)
          .directories;
  std::vector<std::string> installed = SearchDirectories(root_ + "/prefix/bin/quarlo-command", {},
                                                         (root_ + "/path").c_str(), no_drives)
                                           .directories;
  const struct {
    const std::vector<std::string>* directories;
    const char* word;
    const char* found;  // below root_, or null
  } cases[] = {
      {&built, "PKZIP", "/build/libexec/pkzip"},
      {&built, "pkzip", "/build/libexec/pkzip"},
      {&built, "PkZip.EXE", "/build/libexec/pkzip"},
      {&installed, "PKZIP", "/prefix/libexec/quarlo/pkzip"},
      {&installed, "LHARC.COM", "/prefix/libexec/quarlo/lharc"},
      {&built, "LHARC", nullptr},
      {&built, "Tool", "/path/Tool"},
      {&built, "TOOL2", "/path/tool2"},
      {&built, "notexec", nullptr},
      {&built, "subdir", nullptr},
      {&built, "missing", nullptr},
      {&built, "../path/tool2", nullptr},
      {&built, "path\\tool2", nullptr},
      {&built, ".", nullptr},
      {&built, ".EXE", nullptr},
  };
  for (const auto& c : cases) {
    std::string host;
    bool found = FindProgram(c.word, *c.directories, &host);
    EXPECT_EQ(found, c.found != nullptr) << c.word;
    // EXPECT_EQ does not stop the loop, so both sides are tested again; adding a null found to a
    // string would be undefined.
    if (found && c.found != nullptr) {
      EXPECT_EQ(host, root_ + c.found) << c.word;
    }
  }
}

// The cut falls after the last backslash, slash or colon, and separators left at the end of the
// directory are dropped, even doubled ones. A root keeps its backslash: `C:\*.*` gives `C:\`,
// because `C:` alone means the current directory of that drive, which is what `C:*.*` gives.
TEST(DosPathsTest, SplitsTheLastNameOff) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"*.*", "", "*.*"},
      {"C:\\FILES\\*.EXE", "C:\\FILES", "*.EXE"},
      {"C:\\FILES\\\\*.EXE", "C:\\FILES", "*.EXE"},
      {"\\_$LHTMP\\*.*", "\\_$LHTMP", "*.*"},
      {"\\*.*", "\\", "*.*"},
      {"C:\\*.*", "C:\\", "*.*"},
      {"C:*.*", "C:", "*.*"},
      {"D:sub/x?", "D:sub", "x?"},
      {"..\\*.*", "..", "*.*"},
      {"C:\\FILES\\", "C:\\FILES", ""},
  };
  for (const auto& c : cases) {
    std::string_view directory, name;
    SplitDosPath(c.path, &directory, &name);
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace shell
