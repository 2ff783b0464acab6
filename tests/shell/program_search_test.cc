#include "shell/program_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shell/dos_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quarlo-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void Make(const std::string& rel, mode_t mode) {
    fs::path path = root_ + "/" + rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), mode);
  }

  std::string root_;
};

TEST_F(ProgramSearchTest, SearchesOurProgramsFirstThenAbsolutePathEntries) {
  EXPECT_EQ(SearchDirectories("/opt/q/bin/quarlo-command", "/usr/bin:.::bin:/bin/"),
            (std::vector<std::string>{"/opt/q/bin/libexec", "/opt/q/bin/../libexec/quarlo",
                                      "/usr/bin", "/bin/"}));
  EXPECT_EQ(SearchDirectories("/b/quarlo-command", nullptr),
            (std::vector<std::string>{"/b/libexec", "/b/../libexec/quarlo"}));
}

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
  std::vector<std::string> built =
      SearchDirectories(root_ + "/build/quarlo-command", (root_ + "/path").c_str());
  std::vector<std::string> installed =
      SearchDirectories(root_ + "/prefix/bin/quarlo-command", (root_ + "/path").c_str());
  const struct {
    const std::vector<std::string>* directories;
    const char* word;
    const char* found;  // below root_, or null
  } cases[] = {
      {&built, "PKZIP", "/build/libexec/pkzip"},
      {&built, "pkzip", "/build/libexec/pkzip"},
      {&built, "PkZip.EXE", "/build/libexec/pkzip"},
      {&installed, "PKZIP", "/prefix/bin/../libexec/quarlo/pkzip"},
      {&installed, "LHARC.COM", "/prefix/bin/../libexec/quarlo/lharc"},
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
    if (found && c.found != nullptr) {
      EXPECT_EQ(host, root_ + c.found) << c.word;
    }
  }
}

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
