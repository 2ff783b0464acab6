// Menu choices S, P, L and E with the real interpreter and archivers: the
// archive the door leaves beside the ZIP must extract, with tools we did not
// write, to the bytes the ZIP holds; the cleanup list gains its line; the
// work directory is gone; hostile and damaged uploads write nothing outside
// the work directory and run nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dos/ascii_case.h"
#include "dosbox.h"
#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"
#include "support/fixtures.h"
#include "zip_builder.h"

namespace quarlo_test {
namespace {

TEST(RealConversionTest, EachChoiceConvertsAnInfoZipAndALegacyImplodedZip) {
  NEED_PROGRAMS_AND_TOOLS();
  QUARLO_NEED_FIXTURE(!LegacyImploded().empty(), "the legacy archives (../shared/testdata/legacy)");

  bool ok = false;
  Files legacy = ExtractWith(kUnzip, LegacyImploded(), &ok);
  ASSERT_TRUE(ok && legacy.size() == 15) << "unzip could not read " << LegacyImploded();

  for (const Choice& c : Choices()) {
    // The Info-ZIP case is typed in lower case, with a cleanup list that
    // ends in an end-of-file mark; the legacy one starts without a list.
    {
      SCOPED_TRACE(std::string(c.letter) + " Info-ZIP");
      FilesBoard board;
      Files members = InfoZipMembers();
      ASSERT_TRUE(MakeInfoZip(board, "FILES/GAMES.ZIP", members));
      board.Write("KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n\x1a");
      RunResult r = board.Convert(c, "games");
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_NE(r.out.find(CompletionLine(c, "games")), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(FinalLine(c) + kPlainMenu), std::string::npos) << r.out;
      EXPECT_EQ(board.Read("KILLARCS.BAT"),
                std::string("DEL C:\\OLD.ARC\r\nDEL C:\\FILES\\games") + c.ext + "\r\n");
      EXPECT_FALSE(board.Exists("_$LHTMP"));
      EXPECT_EQ(board.List("FILES").size(), 2u) << "only the ZIP and the new file";
      ExpectExtractsTo(board, c, std::string("FILES/games") + c.ext, members);
    }
    {
      SCOPED_TRACE(std::string(c.letter) + " PKZIP 1.10 Imploded");
      FilesBoard board;
      board.Write("FILES/GAMES.ZIP", ReadHostFile(LegacyImploded()));
      RunResult r = board.Convert(c, "GAMES");
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_NE(r.out.find(CompletionLine(c, "GAMES")), std::string::npos) << r.out;
      EXPECT_EQ(board.Read("KILLARCS.BAT"), std::string("DEL C:\\FILES\\GAMES") + c.ext + "\r\n");
      EXPECT_FALSE(board.Exists("_$LHTMP"));
      ExpectExtractsTo(board, c, std::string("FILES/GAMES") + c.ext, legacy);
    }
  }
}

TEST(RealConversionTest, FourDoorsConvertingAtOnceOnOneDriveEachFinish) {
  NEED_PROGRAMS_AND_TOOLS();
  FilesBoard board;
  const std::vector<Choice>& choices = Choices();
  std::vector<Files> members;
  for (size_t i = 0; i < choices.size(); ++i) {
    members.push_back(InfoZipMembers(static_cast<uint32_t>(100 + i)));
    ASSERT_TRUE(MakeInfoZip(board, "FILES/NODE" + std::to_string(i) + ".ZIP", members.back()));
  }
  std::vector<RunResult> results(choices.size());
  std::vector<std::thread> doors;
  for (size_t i = 0; i < choices.size(); ++i) {
    doors.emplace_back(
        [&, i] { results[i] = board.Convert(choices[i], "NODE" + std::to_string(i)); });
  }
  for (std::thread& t : doors) t.join();

  std::string list = board.Read("KILLARCS.BAT");
  for (size_t i = 0; i < choices.size(); ++i) {
    const Choice& c = choices[i];
    std::string name = "NODE" + std::to_string(i);
    SCOPED_TRACE(std::string(c.letter) + " " + name);
    EXPECT_EQ(results[i].exit_code, 0) << results[i].err;
    // No door found another's directory: each made its own in turn.
    EXPECT_EQ(results[i].out.find("Warning"), std::string::npos) << results[i].out;
    EXPECT_NE(results[i].out.find(CompletionLine(c, name)), std::string::npos) << results[i].out;
    EXPECT_EQ(Count(list, "DEL C:\\FILES\\" + name + c.ext + "\r\n"), 1) << list;
    ExpectExtractsTo(board, c, "FILES/" + name + c.ext, members[i]);
  }
  EXPECT_EQ(Count(list, "\r\n"), 4) << list;
  EXPECT_FALSE(board.Exists("_$LHTMP"));
}

// Files named with `tag` near the board, the host's root and /tmp, where a
// member name that escaped would land.
std::string FoundOutside(const std::string& tag) {
  std::string command = "find / /tmp /etc -maxdepth 1 -iname '*" + tag + "*' 2>/dev/null";
  std::string found;
  FILE* p = popen(command.c_str(), "r");
  char line[4096];
  while (p != nullptr && fgets(line, sizeof line, p) != nullptr) found += line;
  if (p != nullptr) pclose(p);
  return found;
}

TEST(RealConversionTest, HostileMemberNamesWriteNothingOutsideTheWorkDirectoryAndRunNothing) {
  NEED_PROGRAMS_AND_TOOLS();
  using zip_test::TestMember;
  // Unique names, so that an escape is seen and cannot meet a real file.
  std::string tag = "quarlo-escape-" + std::to_string(getpid());
  std::vector<TestMember> hostile = {
      TestMember::Stored("../../" + tag + "-up", "up"),
      TestMember::Stored("/tmp/" + tag + "-absolute", "absolute"),
      TestMember::Stored("C:\\" + tag + "-drive", "drive"),
      TestMember::Stored("..\\..\\" + tag + "-back", "back"),
      TestMember::Stored("x|touch " + tag + "-pipe", "pipe"),
      TestMember::Stored("x >" + tag + "-redirect", "redirect"),
      TestMember::Stored("x;touch " + tag + "-semicolon", "semicolon"),
      TestMember::Stored("$(touch " + tag + "-dollar)", "dollar"),
      TestMember::Stored("`touch " + tag + "-backtick`", "backtick"),
      TestMember::Stored("has blanks in it.txt", "blanks"),
      TestMember::Stored("\x1b[2J\x1b]0;owned\x07.TXT", "control"),
      TestMember::Symlink("LINKOUT", "/tmp/" + tag + "-through-link"),
      TestMember::Stored("LINKOUT", "written through the link?"),
      TestMember::Symlink("PASSWD", "/etc/passwd"),
      TestMember::Stored("PLAIN.TXT", "plain"),
      // DOS device names, and names of the files the door and the
      // interpreter use: each must be packed or deleted like any other,
      // or the work directory would outlive the conversion.
      TestMember::Stored("NUL", "nul"),
      TestMember::Stored("con.txt", "con"),
      TestMember::Stored("AUX", "aux"),
      TestMember::Stored("COM1", "com1"),
      TestMember::Stored("LPT1.DOC", "lpt1"),
      TestMember::Stored("Y", "not the interpreter's Y"),
      TestMember::Stored("KILLARCS.BAT", "DEL C:\\*.*\r\n"),
      TestMember::Stored(".HIDDEN", "hidden"),
      TestMember::Stored(std::string(200, 'L') + ".TXT", "long"),
  };
  std::string zip = zip_test::BuildZip(hostile);

  for (const Choice& c : Choices()) {
    SCOPED_TRACE(c.letter);
    FilesBoard board;
    board.Write("FILES/GAMES.ZIP", zip);
    std::vector<std::string> before = Everything(board.root());
    RunResult r = board.Convert(c, "GAMES");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(CompletionLine(c, "GAMES")), std::string::npos) << r.out;
    // No member name reaches the caller's terminal as control sequences.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);

    std::vector<std::string> after = Everything(board.root());
    std::vector<std::string> added;
    for (const std::string& name : after) {
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    // The archive, its line, and the record of what the door made.
    std::vector<std::string> expected_added = {
        "./.KILLARCS.MADE\n", "./FILES/GAMES" + std::string(c.ext) + "\n", "./KILLARCS.BAT\n"};
    // The work lock's file stays at the root of the drive.
    added.erase(std::remove(added.begin(), added.end(), "./_$LHTMP.LCK\n"), added.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, expected_added);
    EXPECT_EQ(FoundOutside(tag), "") << "written outside the board";
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL C:\\FILES\\GAMES" + std::string(c.ext) + "\r\n");
    if (std::string(c.letter) == "E") continue;  // the program holds the ZIP as it came
    // What was packed is plain data: no link was followed into /etc.
    bool ok = false;
    Files packed = ExtractWith(c.tools[0], board.Path("FILES/GAMES" + std::string(c.ext)), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(packed.count("PLAIN.TXT"), 1u);
    std::string passwd = ReadHostFile("/etc/passwd");
    for (const auto& [name, bytes] : packed) EXPECT_NE(bytes, passwd) << name;
  }
}

// The caller is told whether a file was made, and only a file made is listed.
TEST(RealConversionTest, AZipThatPkunzipCannotReadEndsInTheCompletionOrTheFailureText) {
  NEED_PROGRAMS_AND_TOOLS();
  const Files members = InfoZipMembers();
  // Each case: how the ZIP is spoiled, and the members a conversion may
  // still pack (whole ones only, never a damaged member's partial data).
  struct Case {
    const char* name;
    std::string (*spoil)(std::string zip);
    std::vector<std::string> lost;
    bool others_may_be_lost;  // a reader that recovers what it can
  } cases[] = {
      {"a member's data damaged",
       [](std::string zip) {
         // The middle of LONG.TXT's deflated data; its headers stay whole.
         size_t at = zip.find("LONG.TXT");
         for (size_t i = at + 200; i < at + 260 && i < zip.size(); ++i) {
           zip[i] = static_cast<char>(zip[i] ^ 0x5A);
         }
         return zip;
       },
       {"LONG.TXT"},
       false},
      {"a member of a method no one knows",
       [](std::string) {
         using zip_test::TestMember;
         Files m = InfoZipMembers();
         std::vector<TestMember> list;
         for (const auto& [name, bytes] : m) list.push_back(TestMember::Stored(name, bytes));
         list.push_back(TestMember::Packed("ODD.BIN", 77, 0, "packed", "unpacked"));
         return zip_test::BuildZip(list);
       },
       {},
       false},
      {"cut short: no central directory",
       [](std::string zip) { return zip.substr(0, zip.size() / 2); },
       {},
       true},
  };
  for (const Choice& c : Choices()) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c.letter) + ": " + k.name);
      FilesBoard board;
      ASSERT_TRUE(MakeInfoZip(board, "FILES/GAMES.ZIP", members));
      board.Write("FILES/GAMES.ZIP", k.spoil(board.Read("FILES/GAMES.ZIP")));

      RunResult r = board.Convert(c, "GAMES");
      EXPECT_EQ(r.exit_code, 0) << r.err;
      std::string rel = "FILES/GAMES" + std::string(c.ext);
      const bool made = board.Exists(rel);
      EXPECT_NE(
          r.out.find(made ? CompletionLine(c, "GAMES")
                          : "Conversion failed, no GAMES" + std::string(c.ext) + " was made."),
          std::string::npos)
          << r.out;
      EXPECT_EQ(board.Read("KILLARCS.BAT"),
                made ? "DEL C:\\FILES\\GAMES" + std::string(c.ext) + "\r\n" : "");
      EXPECT_NE(r.out.find(FinalLine(c) + kPlainMenu), std::string::npos) << r.out;
      EXPECT_FALSE(board.Exists("_$LHTMP"));
      // E hands the ZIP on as it came.
      if (std::string(c.letter) == "E" || !board.Exists(rel)) continue;
      Files expected = members;
      for (const std::string& name : k.lost) expected.erase(name);
      if (!k.others_may_be_lost) {
        ExpectExtractsTo(board, c, rel, expected);
        continue;
      }
      // Each member packed is whole: its bytes are the original's.
      for (const Extractor& tool : c.tools) {
        bool ok = false;
        std::string log;
        Files got = ExtractWith(tool, board.Path(rel), &ok, &log);
        EXPECT_TRUE(ok) << tool.name << ": " << log;
        for (const auto& [name, bytes] : got) {
          EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes)
              << tool.name << ": " << name << " is not a whole member; " << log;
        }
      }
    }
  }
}

TEST(RealConversionTest, AZipThatUnpacksPastTheLimitLeavesTheDriveAsItWas) {
  NEED_PROGRAMS_AND_TOOLS();
  for (const Choice& c : Choices()) {
    if (std::string(c.letter) == "E") continue;  // E does not unpack
    SCOPED_TRACE(c.letter);
    FilesBoard board;
    // 3 MB of zeros packs into a few kilobytes.
    Files members = {{"SMALL.TXT", "small\r\n"}, {"ZEROS.BIN", std::string(3 << 20, '\0')}};
    ASSERT_TRUE(MakeInfoZip(board, "FILES/GAMES.ZIP", members));
    RunOptions options;
    options.env = {{"QUARLO_UNPACK_LIMIT_MB", "1"}};
    RunResult r = board.Convert(c, "GAMES", options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(CompletionLine(c, "GAMES")), std::string::npos) << r.out;
    EXPECT_FALSE(board.Exists("_$LHTMP"));
    std::string rel = "FILES/GAMES" + std::string(c.ext);
    if (board.Exists(rel)) {
      bool ok = false;
      Files packed = ExtractWith(c.tools[0], board.Path(rel), &ok);
      EXPECT_EQ(packed.count("ZEROS.BIN"), 0u) << "the member past the limit was packed";
    }
  }
}

TEST(RealConversionTest, TheWritersRefuseAnInputPastTheLimitAndKeepTheEarlierArchive) {
  ASSERT_EQ(MissingPrograms(), "") << "not built";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* archive;
  } cases[] = {
      {"pak", {"A", "/WA", "/C", "C:\\OUT.ARC"}, "OUT.ARC"},
      {"pak", {"A", "/WA", "C:\\OUT.PAK"}, "OUT.PAK"},
      {"lharc", {"a", "/m", "C:\\OUT.LZH"}, "OUT.LZH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ScratchBoard board;
    board.Write("WORK/SMALL.TXT", "small");
    board.Write("WORK/BIG.BIN", std::string((1 << 20) + 1, 'x'));
    board.Write(c.archive, "the earlier archive");
    RunOptions options;
    options.args = c.args;
    options.cwd = "WORK";
    options.env = {{"QUARLO_UNPACK_LIMIT_MB", "1"}};
    RunResult r = board.Run(Program(c.program), options);
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("more than 1 MB to pack in this run; no archive written"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(board.Read(c.archive), "the earlier archive");
    // No temporary file is left beside the archive.
    EXPECT_EQ(board.List(""), (std::vector<std::string>{"COMMAND.COM", c.archive, "WORK"}));

    // One byte less is within the limit.
    board.Write("WORK/BIG.BIN", std::string((1 << 20) - 5, 'x'));
    r = board.Run(Program(c.program), options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(board.Read(c.archive), "the earlier archive");
  }
}

}  // namespace
}  // namespace quarlo_test
