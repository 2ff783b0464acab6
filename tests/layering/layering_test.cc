// The floors of the house, checked on every file below src/: an include
// that runs up a floor, crosses between formats, or names a POSIX header
// outside src/dos fails, naming the file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "floors.h"

namespace {

// Collects the violations of the whole tree in one report before comparing, so a single run names
// them all instead of stopping at the first.
TEST(LayeringTest, EveryIncludeRunsDownward) {
  const std::filesystem::path src = QUARLO_SOURCE_DIR "/src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  int files = 0;
  std::string report;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    std::string ext = entry.path().extension().string();
    // A directory whose name ends in .h is passed over too, because the entry must be a regular
    // file.
    if (!entry.is_regular_file() || (ext != ".cc" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    // CheckFile is given the path below src with forward slashes on any host, the same shape as
    // the paths in the table of the next test.
    std::string path = std::filesystem::relative(entry.path(), src).generic_string();
    for (const layering::Violation& v : layering::CheckFile(path, text.str())) {
      report += v.where + ": " + v.what + "\n";
    }
  }
  // A walk that found no sources would leave the report empty and pass, so at least one file must
  // have been looked at.
  EXPECT_GT(files, 0);
  EXPECT_EQ(report, "");
}

TEST(LayeringTest, TheRulesCatchWhatTheyShould) {
  struct Case {
    const char* path;
    const char* text;
    const char* where;  // of the one violation, or "" for none
  } cases[] = {
      {"areas/a.cc", "#include \"door/door_state.h\"\n#include \"services/process.h\"\n", ""},
      {"areas/a.cc", "// x\n#include \"actions/command_runner.h\"\n", "src/areas/a.cc:2"},
      {"screens/s.cc", "#include \"door/menu_loop.h\"\n", "src/screens/s.cc:1"},
      {"services/p.h", "#include \"door/check_sites.h\"\n", "src/services/p.h:1"},
      {"door/m.cc", "#include \"actions/show_archive.h\"\n#include \"zip/zip_archive.h\"\n",
       "src/door/m.cc:2"},
      {"door/m.cc", "  #  include \"shell/shell.h\"\n", "src/door/m.cc:1"},
      {"zip/z.cc", "#include \"archive/sink.h\"\n#include \"dos/drive_map.h\"\n", ""},
      {"zip/z.cc", "#include \"arc/arc_reader.h\"\n", "src/zip/z.cc:1"},
      {"zip/z.cc", "#include \"zip/programs/listing.h\"\n", "src/zip/z.cc:1"},
      {"zip/programs/l.cc", "#include \"zip/zip_archive.h\"\n", ""},
      {"archive/k.h", "#include \"zip/zip_format.h\"\n", "src/archive/k.h:1"},
      // The frame of an archiver program is for the programs, not the codecs.
      {"arc/programs/p.cc", "#include \"archive/programs/exit_codes.h\"\n", ""},
      {"lzh/w.cc", "#include \"archive/programs/exit_codes.h\"\n", "src/lzh/w.cc:1"},
      {"archive/c.cc", "#include \"archive/programs/exit_codes.h\"\n", "src/archive/c.cc:1"},
      {"archive/programs/f.cc", "#include \"arc/arc_writer.h\"\n", "src/archive/programs/f.cc:1"},
      {"sfx/s.cc", "#include \"zip/zip_archive.h\"\n", ""},
      {"lzh/l.cc", "#include \"sfx/stub.h\"\n", "src/lzh/l.cc:1"},
      {"shell/c.cc", "#include \"services/process.h\"\n", "src/shell/c.cc:1"},
      {"dos/p.cc", "#include <unistd.h>\n#include <sys/stat.h>\n", ""},
      {"shell/c.cc", "#include <string>\n#include <unistd.h>\n", "src/shell/c.cc:2"},
      {"archive/f.cc", "#include <sys/stat.h>\n", "src/archive/f.cc:1"},
      {"programs/m.cc", "#include \"zip/programs/pkzip_program.h\"\n", ""},
      {"newfloor/x.cc", "#include \"dos/platform.h\"\n", "src/newfloor/x.cc:1"},
  };
  for (const Case& c : cases) {
    std::vector<layering::Violation> found = layering::CheckFile(c.path, c.text);
    if (c.where[0] == '\0') {
      // The message is built only on failure, and the conditional keeps found[0] from being read
      // when the list is empty.
      EXPECT_TRUE(found.empty()) << c.path << ": " << (found.empty() ? "" : found[0].what);
    } else {
      // This has to be an ASSERT: with no violation found, found[0] below would read past the end.
      // It also ends the test, so the rows after a failing one are not tried.
      ASSERT_EQ(found.size(), 1u) << c.path << " " << c.text;
      EXPECT_EQ(found[0].where, c.where) << found[0].what;
    }
  }
}

}  // namespace
