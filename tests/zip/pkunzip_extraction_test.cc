// PKUNZIP and PKUNZIP -o end to end: what lands in the current directory,
// what is replaced, what is not kept, and where the extraction stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace zip_test {
namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;

// Runs the real program on archives placed under FILES of a scratch board, with a work directory
// as the current one, and compares its output, its exit code and the files left behind. The exit
// codes checked here follow one pattern: 0 when the run goes through, even if an existing file was
// left alone; 1 when some members were refused but the rest were still handled; 5 when extraction
// stopped early. Work directories are kept apart wherever a test loops over cases, because the
// listings are compared whole and leftovers of an earlier run would fail them.
TEST_F(ProgramsTest, ExtractionReplacesOnlyWithO) {
  // The three members cover a name that already exists in WORK, a name whose folder is dropped,
  // and a bare folder entry, which yields neither an output line nor a listed file.
  std::vector<TestMember> members = {TestMember::Stored("README.TXT", "new readme\r\n"),
                                     TestMember::Stored("DOCS/GUIDE.TXT", "guide\r\n"),
                                     TestMember::Stored("DOCS/", "")};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  board_.Write("WORK/README.TXT", "old readme\r\n");
  RunResult r = RunProgram(board_, "pkunzip", {"C:\\FILES\\GAMES"}, "WORK");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            " Extracting: README.TXT  -- exists, not replaced\r\n Extracting: GUIDE.TXT\r\n");
  EXPECT_EQ(board_.Read("WORK/README.TXT"), "old readme\r\n");
  // The second run finds GUIDE.TXT from the first one as well, so -o has to replace both files
  // without a note.
  r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\GAMES"}, "WORK");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, " Extracting: README.TXT\r\n Extracting: GUIDE.TXT\r\n");
  EXPECT_EQ(board_.Read("WORK/README.TXT"), "new readme\r\n");
  EXPECT_EQ(board_.List("WORK"), (std::vector<std::string>{"GUIDE.TXT", "README.TXT"}));
}

TEST_F(ProgramsTest, ExtractionOfTheLegacyArchives) {
  std::string legacy = quarlo_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!legacy.empty(),
                      "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  board_.Write("FILES/PKZ204E0.ZIP", quarlo_test::ReadHostFile(legacy + "/PKZ204E0.ZIP"));
  // ORIG becomes the reference for the whole test: the comparisons below read from it, so a
  // failure here or a wrong count ends the test.
  ASSERT_EQ(RunProgram(board_, "pkunzip", {"C:\\FILES\\PKZ204E0"}, "ORIG").exit_code, 0);
  ASSERT_EQ(board_.List("ORIG").size(), 15u);
  for (const char* zip :
       {"PKZ80B1.ZIP", "PKZ80B4.ZIP", "PKZ110.ZIP", "IMPLODE.ZIP", "PKZ204EX.ZIP"}) {
    board_.Write(std::string("FILES/") + zip, quarlo_test::ReadHostFile(legacy + "/" + zip));
    // One directory per archive, such as WPKZ110.ZIP, since the archives hold members of the same
    // names.
    std::string dir = std::string("W") + zip;
    RunResult r = RunProgram(board_, "pkunzip", {"-o", std::string("C:\\FILES\\") + zip}, dir);
    EXPECT_EQ(r.exit_code, 0) << zip << r.out;
    // Notes on a member follow a "--", as in "-- exists, not replaced" or "-- CRC error, not
    // kept", so a line without one reports a plain extraction.
    for (const std::string& line : SplitLines(r.out))
      EXPECT_EQ(line.find("--"), std::string::npos) << line;
    for (const std::string& name : board_.List(dir)) {
      EXPECT_TRUE(board_.Read(dir + "/" + name) == board_.Read("ORIG/" + name))
          << zip << " " << name;
    }
    r = RunProgram(board_, "pkunzip", {"-t", std::string("C:\\FILES\\") + zip});
    EXPECT_EQ(r.exit_code, 0) << zip << r.out;
  }
  // The filespec is in lower case on purpose: it must still pick TEST.TXT. Typed text has CR LF
  // line ends whatever the member holds, hence WithCrLf on the expected side.
  RunResult r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\PKZ80B1", "test.txt"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, WithCrLf(board_.Read("ORIG/TEST.TXT")));
}

TEST_F(ProgramsTest, DamagedMembersAreReportedAndNotKept) {
  TestMember bad = TestMember::Stored("BAD.TXT", "damaged\n");
  // Only the recorded CRC changes, by one bit; the data stays whole, so the member decodes in full
  // and fails at the final comparison.
  bad.crc ^= 0x10;
  TestMember secret = TestMember::Stored("SECRET.TXT", "xxxxxxxxxxxxxxxx");
  // The flag alone marks the member as encrypted; its data is plain filler, never decoded because
  // the member is skipped.
  secret.flags |= zip::kFlagEncrypted;
  // The method number is what the program reports by name; the data need not be a real stream of
  // that kind.
  TestMember odd = TestMember::Packed("ODD.DAT", 97, 0, "wavpack", "wavpack");
  std::vector<TestMember> members = {bad, secret, odd, TestMember::Stored("GOOD.TXT", "good\n")};
  board_.Write("FILES/MIXED.ZIP", zip_test::BuildZip(members));
  RunResult r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\MIXED"}, "WORK");
  // Three members fail, yet GOOD.TXT at the end is still extracted: a bad member costs the run its
  // exit code, not its remaining members.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            " Extracting: BAD.TXT  -- CRC error, not kept\r\n"
            "PKUNZIP: SECRET.TXT: encrypted, skipped\r\n"
            "PKUNZIP: ODD.DAT: unsupported compression method (WavPack)\r\n"
            " Extracting: GOOD.TXT\r\n");
  EXPECT_EQ(board_.List("WORK"), std::vector<std::string>{"GOOD.TXT"});
  // Typing sends the text out before the CRC can be judged, so the damaged member's text appears
  // and the error follows it. On disk the same member could still be withheld.
  r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\MIXED"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "damaged\r\n"
            "PKUNZIP: BAD.TXT: CRC error\r\n"
            "PKUNZIP: SECRET.TXT: encrypted, skipped\r\n"
            "PKUNZIP: ODD.DAT: unsupported compression method (WavPack)\r\n"
            "good\r\n");
  // The listing marks the encrypted member with a star after its name and explains the star in a
  // footnote.
  r = RunProgram(board_, "pkzip", {"-v", "C:\\FILES\\MIXED"});
  EXPECT_NE(r.out.find("SECRET.TXT*\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("* encrypted: cannot be extracted here\r\n"), std::string::npos);
}

// A file-size limit of 32 KB (64 where the shell counts in kilobytes)
// stands in for a full disk: the first member that cannot be written stops
// the extraction, and no temporary file is left behind.
TEST_F(ProgramsTest, ExtractionStopsAtTheFirstWriteFailure) {
  // BIG.DAT, at 200000 bytes, exceeds the limit under either unit: 64 blocks of 512 bytes are
  // 32768, 64 of 1024 are 65536. SMALL2.TXT would fit, so its absence shows that the run stopped
  // and did not merely skip one member.
  std::vector<TestMember> members = {TestMember::Stored("SMALL1.TXT", SomeText(20)),
                                     TestMember::Stored("BIG.DAT", std::string(200000, 'b')),
                                     TestMember::Stored("SMALL2.TXT", SomeText(20))};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  board_.MakeDir("WORK");
  // The shell takes the argument after the script as $0, here the program's path, and the rest as
  // "$@". With exec the program replaces the shell, keeping the lowered limit and handing its own
  // exit code to the test. Crossing the limit also raises SIGXFSZ, which kills a process by
  // default, so exit code 5 with a message requires the program to outlive that signal.
  RunOptions options = Options(
      {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", Program("pkunzip"), "-o", "C:\\FILES\\GAMES"},
      "WORK", "");
  RunResult r = board_.Run("/bin/sh", options);
  EXPECT_EQ(
      r.out,
      " Extracting: SMALL1.TXT\r\n"
      " Extracting: BIG.DAT  -- write error: File too large, not kept; extraction stopped\r\n");
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(board_.List("WORK"), std::vector<std::string>{"SMALL1.TXT"});
}

// What one run writes is counted across its members: the member that
// would take it past QUARLO_UNPACK_LIMIT_MB stops the extraction.
TEST_F(ProgramsTest, ExtractionStopsAtTheUnpackLimit) {
  const std::string text = SomeText(12000);  // some 450 KB
  // Sizes decide the cases: the two texts make some 900 KB, just under 1 MB, and BOMB.DAT adds 3
  // MB, which brings the total close to 3.9 MB, still under 4. The ratio limit tested further down
  // applies as well, so the runs that finish need an archive of more than about 40 KB; keep that
  // in mind when changing the texts.
  std::vector<TestMember> members = {
      TestMember::Packed("FIRST.TXT", zip::kDeflated, 0, zip_test::RawDeflate(text), text),
      TestMember::Packed("SECOND.TXT", zip::kDeflated, 0, zip_test::RawDeflate(text), text),
      TestMember::Packed("BOMB.DAT", zip::kDeflated, 0,
                         zip_test::RawDeflate(std::string(3 << 20, 0)), std::string(3 << 20, 0)),
      TestMember::Stored("LAST.TXT", "last\n")};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  const std::string all_lines =
      "  Inflating: FIRST.TXT\r\n  Inflating: SECOND.TXT\r\n  Inflating: BOMB.DAT\r\n"
      " Extracting: LAST.TXT\r\n";
  // With "1" the stopped member leaves no file and LAST.TXT is never reached. "0" and "1MB" must
  // act like an unset variable: if "1MB" were read as 1, its run would stop at BOMB.DAT.
  const struct {
    const char* limit;  // null: unset
    std::string out;
    int exit_code;
    std::vector<std::string> files;
  } cases[] = {
      {"1",
       "  Inflating: FIRST.TXT\r\n  Inflating: SECOND.TXT\r\n"
       "  Inflating: BOMB.DAT  -- more than 1 MB unpacked in this run; extraction stopped\r\n",
       5,
       {"FIRST.TXT", "SECOND.TXT"}},
      {"4", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      // The default, 128 MB, for anything that is no number of megabytes.
      {nullptr, all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      {"0", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      {"1MB", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
  };
  for (const auto& c : cases) {
    // Gives WORK, WORK1, WORK4, WORK0 and WORK1MB, one directory for each case.
    std::string work = std::string("WORK") + (c.limit != nullptr ? c.limit : "");
    board_.MakeDir(work);
    RunOptions options = Options({"-o", "C:\\FILES\\GAMES"}, work, "");
    if (c.limit != nullptr) options.env.push_back({"QUARLO_UNPACK_LIMIT_MB", c.limit});
    RunResult r = board_.Run(Program("pkunzip"), options);
    const char* what = c.limit != nullptr ? c.limit : "unset";
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.exit_code, c.exit_code) << what;
    EXPECT_EQ(board_.List(work), c.files) << what;
  }
}

// What one run writes is also held to QUARLO_UNPACK_RATIO times the ZIP's
// size (100 unless set, and never less than 1 MB): a small upload that
// unpacks to many times its size stops there, an archive of real files
// passes, and so does a small one of blank text.
TEST_F(ProgramsTest, ExtractionStopsPastItsRatioToTheArchive) {
  auto deflated = [](const char* name, const std::string& content) {
    return TestMember::Packed(name, zip::kDeflated, 0, zip_test::RawDeflate(content), content);
  };
  // Deflate shrinks data by at most about 1032 to 1, so these 3145728 zero bytes come to little
  // more than 3 KB, and a hundred times that is still below the 1 MB floor.
  const std::string zeros(3 << 20, '\0');
  const std::string bomb =
      zip_test::BuildZip({TestMember::Stored("SMALL.TXT", "small\n"), deflated("ZEROS.DAT", zeros),
                          TestMember::Stored("LAST.TXT", "last\n")});
  // About 300 KB of stored text gives the archive its weight: roughly 3.4 MB unpacked is 11 times
  // its size, within 100. Held to 5 times, the allowance is about 1.5 MB, above the floor, and
  // ZEROS.DAT crosses it.
  const std::string mixed = zip_test::BuildZip(
      {TestMember::Stored("TEXT.TXT", SomeText(8000)), deflated("ZEROS.DAT", zeros)});
  // 921600 bytes from a tiny archive are far beyond 100 times its size but below the floor of
  // 1048576, so they pass.
  const std::string blank =
      zip_test::BuildZip({deflated("BLANK.TXT", std::string(900 << 10, ' '))});
  const struct {
    const char* what;
    // A reference, so the archives must be built before this table and outlive it, as the local
    // strings above do.
    const std::string& zip;
    const char* ratio;  // null: unset
    std::string out;
    int exit_code;
    std::vector<std::string> files;
  } cases[] = {
      {"3 MB from a few KB",
       bomb,
       nullptr,
       " Extracting: SMALL.TXT\r\n  Inflating: ZEROS.DAT  -- more than 100 times the archive's "
       "size unpacked in this run; extraction stopped\r\n",
       5,
       {"SMALL.TXT"}},
      {"an archive that grows 11 times",
       mixed,
       nullptr,
       " Extracting: TEXT.TXT\r\n  Inflating: ZEROS.DAT\r\n",
       0,
       {"TEXT.TXT", "ZEROS.DAT"}},
      {"the same held to 5 times",
       mixed,
       "5",
       " Extracting: TEXT.TXT\r\n  Inflating: ZEROS.DAT  -- more than 5 times the archive's size "
       "unpacked in this run; extraction stopped\r\n",
       5,
       {"TEXT.TXT"}},
      {"900 KB of blanks, within the floor",
       blank,
       nullptr,
       "  Inflating: BLANK.TXT\r\n",
       0,
       {"BLANK.TXT"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string work = "WORK" + std::to_string(++n);
    board_.Write("FILES/GROWS.ZIP", c.zip);
    board_.MakeDir(work);
    RunOptions options = Options({"-o", "C:\\FILES\\GROWS"}, work, "");
    if (c.ratio != nullptr) options.env.push_back({"QUARLO_UNPACK_RATIO", c.ratio});
    RunResult r = board_.Run(Program("pkunzip"), options);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(board_.List(work), c.files) << c.what;
    // Typing and testing write nothing to the disk and are not held.
    r = RunProgram(board_, "pkunzip", {"-t", "C:\\FILES\\GROWS"});
    EXPECT_EQ(r.exit_code, 0) << c.what << r.out;
  }
}

// Each file gets its member's DOS date and time, read as local time, so
// that an archive made of the files carries the dates of the upload.
TEST_F(ProgramsTest, ExtractedFilesCarryTheirMembersDateAndTime) {
  // The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0: 2012-09-19 gives
  // 32 << 9 | 9 << 5 | 19 = 16691.
  auto dos_date = [](int y, int m, int d) {
    return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
  };
  // Seconds are stored halved, so 14:21:06 ends in 3 and an odd second would come back one lower.
  // The cases below therefore use even seconds.
  auto dos_time = [](int h, int m, int s) {
    return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
  };
  // The expected times are the members' local times plus five hours, or four in SUMMER.TXT, where
  // daylight time applies. WINTER.TXT crosses midnight and the end of a month, and LATEST.TXT lies
  // past 2038, beyond a signed 32-bit time.
  const struct {
    const char* name;
    uint16_t date, time;
    const char* shown;  // in UTC
  } cases[] = {
      {"OLDEST.TXT", dos_date(1980, 1, 1), dos_time(0, 0, 0), "1980-01-01 05:00:00"},
      {"WINTER.TXT", dos_date(1994, 2, 28), dos_time(23, 59, 58), "1994-03-01 04:59:58"},
      {"SUMMER.TXT", dos_date(2012, 9, 19), dos_time(14, 21, 6), "2012-09-19 18:21:06"},
      {"LATEST.TXT", dos_date(2099, 12, 31), dos_time(12, 0, 30), "2099-12-31 17:00:30"},
  };
  std::vector<TestMember> members;
  for (const auto& c : cases) {
    TestMember m = TestMember::Stored(c.name, std::string(c.name) + "\n");
    m.dos_date = c.date;
    m.dos_time = c.time;
    members.push_back(m);
  }
  board_.Write("FILES/DATES.ZIP", zip_test::BuildZip(members));
  for (const char* option : {"-o", ""}) {
    std::string work = std::string("WORK") + option;
    board_.MakeDir(work);
    std::vector<std::string> args = {"C:\\FILES\\DATES"};
    // The empty option stands for no option and must not reach the program as an argument. Its
    // work directory is new, so the files are written without -o too.
    if (*option != '\0') args.insert(args.begin(), option);
    RunOptions options = Options(args, work, "");
    // Fixes the program's zone with explicit rules, daylight time running from the second Sunday
    // of March to the first of November. The test itself formats with gmtime, so the zone of the
    // machine does not matter.
    options.env.push_back({"TZ", "EST5EDT,M3.2.0,M11.1.0"});
    RunResult r = board_.Run(Program("pkunzip"), options);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const auto& c : cases) {
      struct stat st;
      ASSERT_EQ(stat(board_.Path(work + "/" + c.name).c_str(), &st), 0) << c.name;
      char shown[32];
      strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S", gmtime(&st.st_mtime));
      EXPECT_STREQ(shown, c.shown) << c.name << " " << option;
    }
  }
}

// Paths are dropped and UTF-8 names lose what CP437 lacks, so members can
// come to one name: the later ones get numbered names and none is lost. A
// file that was there before the run is still the member's to replace
// (-o), and a numbered name never takes one that a member or a file holds.
TEST_F(ProgramsTest, MembersThatComeToOneNameAreAllKept) {
  // The flag declares the name to be UTF-8; without it the bytes would not be marked as such.
  auto utf8 = [](const std::string& name, const std::string& content) {
    TestMember m = TestMember::Stored(name, content);
    m.flags |= zip::kFlagUtf8;
    return m;
  };
  // The literals are split before the "1" because a hex escape takes in every hex digit that
  // follows: "\xbb1" would be read as one escape.
  const std::vector<TestMember> four = {
      utf8("\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb"
           "1.txt",
           "file\n"),  // файл1.txt
      utf8("\xd1\x82\xd0\xb5\xd1\x81\xd1\x82"
           "1.txt",
           "test\n"),  // тест1.txt
      TestMember::Stored("a/x.txt", "a\n"),
      TestMember::Stored("b/x.txt", "b\n"),
  };
  const struct {
    const char* what;
    std::vector<TestMember> members;
    std::vector<std::pair<std::string, std::string>> before;  // files already there
    std::string out;
    std::vector<std::pair<std::string, std::string>> after;
  } cases[] = {
      {"two Cyrillic names and one name in two folders",
       four,
       {},
       " Extracting: ????1.txt\r\n"
       " Extracting: ????1.txt  -- another member has that name; written as ????1~1.txt\r\n"
       " Extracting: x.txt\r\n"
       " Extracting: x.txt  -- another member has that name; written as x~1.txt\r\n",
       {{"????1.txt", "file\n"}, {"????1~1.txt", "test\n"}, {"x.txt", "a\n"}, {"x~1.txt", "b\n"}}},
      {"a file from before the run, and names a numbered one must not take",
       {TestMember::Stored("a/x.txt", "a\n"), TestMember::Stored("b/x.txt", "b\n"),
        TestMember::Stored("c/x.txt", "c\n"), TestMember::Stored("x~1.txt", "own\n")},
       {{"x.txt", "old\n"}, {"x~2.txt", "sysop's\n"}},
       " Extracting: x.txt\r\n"
       " Extracting: x.txt  -- another member has that name; written as x~3.txt\r\n"
       " Extracting: x.txt  -- another member has that name; written as x~4.txt\r\n"
       " Extracting: x~1.txt\r\n",
       {{"x.txt", "a\n"},
        {"x~1.txt", "own\n"},
        {"x~2.txt", "sysop's\n"},
        {"x~3.txt", "b\n"},
        {"x~4.txt", "c\n"}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string work = "WORK" + std::to_string(++n);
    board_.MakeDir(work);
    for (const auto& [name, content] : c.before) board_.Write(work + "/" + name, content);
    board_.Write("FILES/SAME.ZIP", zip_test::BuildZip(c.members));
    RunResult r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\SAME"}, work);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    // The names are compared in order with the listing, so "after" has to be kept sorted; a file
    // it does not mention fails the case.
    std::vector<std::string> names;
    for (const auto& [name, content] : c.after) {
      names.push_back(name);
      EXPECT_EQ(board_.Read(work + "/" + name), content) << c.what << ": " << name;
    }
    EXPECT_EQ(board_.List(work), names) << c.what;
  }
}

// A ZIP made from a pipe records the pipe's mode; others record a device's.
// PKUNZIP makes neither: the member's bytes are typed and written as a
// plain file's.
TEST_F(ProgramsTest, FifoAndDeviceMembersAreServedAsTheirBytes) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  board_.MakeDir("FILES");
  // With "-" zip packs its standard input and names the member "-", which is the file name
  // expected below.
  Tool(board_, "/usr/bin/zip", {"-q", "FILES/PIPE.ZIP", "-"}, "", "piped text\n");
  // The high byte 3 of version_made_by says Unix, which is what gives the upper 16 bits of the
  // external attributes their meaning as a file mode. The octal modes below are a FIFO, a
  // character device, a block device and a socket, each with permissions 644.
  auto with_mode = [](const char* name, uint32_t mode) {
    TestMember m = TestMember::Stored(name, std::string(name) + " bytes\n");
    m.version_made_by = (3 << 8) | 30;
    m.external_attributes = mode << 16;
    return m;
  };
  board_.Write("FILES/MODES.ZIP",
               zip_test::BuildZip({with_mode("FIFO", 0010644), with_mode("CHAR", 0020644),
                                   with_mode("BLOCK", 0060644), with_mode("SOCKET", 0140644)}));
  const struct {
    const char* zip;
    std::string typed;
    std::vector<std::string> files;
  } cases[] = {
      {"C:\\FILES\\PIPE", "piped text\r\n", {"-"}},
      {"C:\\FILES\\MODES",
       "FIFO bytes\r\nCHAR bytes\r\nBLOCK bytes\r\nSOCKET bytes\r\n",
       {"BLOCK", "CHAR", "FIFO", "SOCKET"}},
  };
  for (const auto& c : cases) {
    RunResult typed = RunProgram(board_, "pkunzip", {"-c", c.zip});
    EXPECT_EQ(typed.exit_code, 0) << c.zip;
    EXPECT_EQ(typed.out, c.typed) << c.zip;
    // The directory follows from the number of files, WORK1 for the single pipe member and WORK2
    // for the four others. A further case would share one of them and needs a name of its own.
    const std::string work = std::string("WORK") + (c.files.size() == 1 ? "1" : "2");
    RunResult r = RunProgram(board_, "pkunzip", {"-o", c.zip}, work);
    EXPECT_EQ(r.exit_code, 0) << c.zip << r.out;
    EXPECT_EQ(board_.List(work), c.files) << c.zip;
    for (const std::string& name : c.files) {
      struct stat st;
      // lstat looks at the entry itself, so a symbolic link would not pass as the regular file it
      // points to.
      ASSERT_EQ(lstat(board_.Path(work + "/" + name).c_str(), &st), 0) << name;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    }
  }
  // On disk the bare LF stays as it was in the member; only the typed form above gains a CR.
  EXPECT_EQ(board_.Read("WORK1/-"), "piped text\n");
  EXPECT_EQ(board_.Read("WORK2/CHAR"), "CHAR bytes\n");
}

}  // namespace
}  // namespace zip_test
