// ZIP2EXE on the host: the program it writes is the stub followed by the
// ZIP with every offset moved, which independent tools test clean; another
// stub named by QUARLO_SFX_STUB; and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "dosbox.h"
#include "sfx_test_util.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_archive.h"
#include "zip/zip_format.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace {

using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;
using sfx_test::kTools;
using sfx_test::MakeProgram;
using sfx_test::RunTool;
using sfx_test::Stub;

const std::string kTool = kTools;

// Some files, zipped by Info-ZIP with `flags` in the board's SRC folder;
// the ZIP's bytes.
std::string InfoZip(const ScratchBoard& board, const std::vector<std::string>& flags) {
  board.MakeDir("SRC");
  board.Write("SRC/README.TXT", std::string(3000, 'r') + "the end\r\n");
  std::string binary;
  // The 70000 bytes make the member longer than 64 KB. The largest product, 69999 * 7919, is about
  // 554 million and fits an int; for i = 1, 7919 >> 3 is 989, whose low byte 0xDD is stored.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
  board.Write("SRC/DATA.BIN", binary);
  board.Write("SRC/EMPTY", "");
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.insert(args.end(), {"OUT.ZIP", "README.TXT", "DATA.BIN", "EMPTY"});
  // The tool runs inside SRC, so the members are stored without a folder name and OUT.ZIP lands
  // beside them, where the next read looks for it.
  RunResult r = RunTool(board, "/usr/bin/zip", args, "SRC");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return board.Read("SRC/OUT.ZIP");
}

// Info-ZIP and 7-Zip test TOOLS/GAMES.EXE with no warning.
void ExpectToolsTestItClean(const ScratchBoard& board) {
  RunResult unzip = RunTool(board, "/usr/bin/unzip", {"-t", "GAMES.EXE"}, kTool);
  EXPECT_EQ(unzip.exit_code, 0) << unzip.out << unzip.err;
  // Unzip can complain about bytes in front of an archive and still test the members, so the text
  // of both streams is searched as well as the exit code.
  EXPECT_EQ((unzip.out + unzip.err).find("warning"), std::string::npos) << unzip.out << unzip.err;
  // -tzip: a DOS program is no Windows PE, which the .EXE would make 7z try first.
  RunResult seven = RunTool(board, "/usr/bin/7z", {"t", "-tzip", "GAMES.EXE"}, kTool);
  EXPECT_EQ(seven.exit_code, 0) << seven.out << seven.err;
  EXPECT_EQ(seven.out.find("WARNING"), std::string::npos) << seven.out;
}

// Each case builds a ZIP, makes GAMES.EXE from it and checks the result three ways: byte for byte
// against stub and ZIP, with unzip and 7z, and with the project's own reader.
TEST(Zip2ExeTest, OffsetsAreMovedSoIndependentToolsTestItClean) {
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/unzip"), "Info-ZIP unzip (/usr/bin/unzip)");
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/7z"), "7z of p7zip-full (/usr/bin/7z)");
  struct Case {
    const char* what;
    std::vector<std::string> zip_flags;  // Info-ZIP's, or empty for a crafted ZIP with a prefix
  } cases[] = {
      {"Info-ZIP -9", {"-9"}},
      {"Info-ZIP with ZIP64 records (-fz)", {"-9", "-fz"}},
      {"bytes already in front, offsets not counting them", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchBoard board;
    std::string zip;
    // Empty flags choose the crafted ZIP, which brings its own 26 bytes in front. They stay in the
    // program after the new stub, so its offsets must grow by the stub's size and by those 26 as
    // well.
    if (!c.zip_flags.empty()) {
      zip = InfoZip(board, c.zip_flags);
    } else {
      zip_test::ArchiveOptions options;
      options.prefix = "an old stub of some length";
      zip = zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "alpha"),
                                zip_test::TestMember::Stored("B.TXT", "beta")},
                               options);
    }
    RunResult made = MakeProgram(board, "GAMES", zip);
    ASSERT_EQ(made.exit_code, 0) << made.out;
    EXPECT_NE(made.out.find("GAMES.EXE"), std::string::npos) << made.out;
    std::string program = board.Read(kTool + "/GAMES.EXE");
    std::string stub = Stub();
    ASSERT_FALSE(stub.empty());
    // Offsets are changed in place: the program is exactly as long as its two parts, with no
    // record added or dropped. The check must hold before the comparisons below, which index into
    // the program by these sizes.
    ASSERT_EQ(program.size(), stub.size() + zip.size());
    EXPECT_EQ(program.substr(0, stub.size()), stub);
    // Everything before the central directory, the members, is the ZIP's
    // own bytes, copied as they are.
    archive::MemoryArchiveFile original(zip.data(), zip.size());
    zip::ZipArchive before;
    ASSERT_EQ(before.Open(&original), archive::Status::kOk);
    // The comparison stops at the central directory because the records from there on hold the
    // offsets that had to change.
    const size_t members = static_cast<size_t>(before.directory_offset());
    EXPECT_TRUE(program.compare(stub.size(), members, zip, 0, members) == 0);

    ExpectToolsTestItClean(board);

    // Our reader finds every offset exactly where the ZIP now says it is.
    archive::HostArchiveFile file;
    ASSERT_EQ(file.Open(board.Path(kTool + "/GAMES.EXE")), archive::Status::kOk);
    zip::ZipArchive archive;
    ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
    // A prefix of 0 means that the offsets already count everything in front of the members. Had
    // they been left alone, the reader would have to make up for the stub's length.
    EXPECT_EQ(archive.prefix_size(), 0);
    // Only the -fz case has two flags, so only there must the program still have ZIP64 records;
    // the other two must not gain any.
    EXPECT_EQ(archive.zip64(), c.zip_flags.size() > 1);
  }
}

// The stub used here is a native Linux program, so the file that ZIP2EXE writes can be started
// directly. Its extraction proves that the offsets work for a self-extractor that reads its own
// file.
TEST(Zip2ExeTest, AnotherStubFromTheEnvironmentMakesAProgramThatRunsHere) {
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/unzipsfx"),
                      "unzipsfx of Debian's unzip (/usr/bin/unzipsfx)");
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  ScratchBoard board;
  std::string zip = InfoZip(board, {"-9"});
  RunResult made = MakeProgram(board, "LINUX", zip, {{"QUARLO_SFX_STUB", "/usr/bin/unzipsfx"}});
  ASSERT_EQ(made.exit_code, 0) << made.out;
  board.MakeDir("OUT");
  // Run without arguments, the program extracts all its members into the current folder, here the
  // empty OUT.
  RunResult run = RunTool(board, board.Path(kTool + "/LINUX.EXE"), {}, "OUT");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const char* name : {"README.TXT", "DATA.BIN", "EMPTY"}) {
    // EMPTY has no content to compare, so for it this check is the one that counts.
    EXPECT_TRUE(board.Exists(std::string("OUT/") + name)) << name;
    EXPECT_EQ(board.Read(std::string("OUT/") + name), board.Read(std::string("SRC/") + name))
        << name;
  }
}

// A ZIP whose end record says it is the third part of three: its members
// lie in the parts before.
std::string LastPartOfASplitArchive() {
  std::string part = zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "a")});
  // The end record is the last 22 bytes, which holds only while the ZIP has no comment. Disk
  // numbers start at 0, so 2 is the third part; only the low byte of each 16-bit field is set.
  part[part.size() - 22 + 4] = 2;  // this disk
  part[part.size() - 22 + 6] = 2;  // the directory's disk
  return part;
}

TEST(Zip2ExeTest, FailuresSayWhyAndLeaveNothingBehind) {
  // Only the flag bit marks this member as encrypted. Its data is plain text, since it must be
  // refused before anything is decoded.
  zip_test::TestMember encrypted = zip_test::TestMember::Stored("SECRET.TXT", "12 bytes of header");
  encrypted.flags |= zip::kFlagEncrypted;
  // 3 << 20 is 3145728 bytes of one letter, which bzip2 packs to very little. Unpacking it
  // therefore breaks both a limit of 2 MB and a ratio of 100, and the last two cases tell the two
  // apart by their environment.
  const std::string big_bzip2 = zip_test::BuildZip({zip_test::TestMember::Packed(
      "BIG.TXT", zip::kBzip2, 0, zip_test::Bzip2(std::string(3 << 20, 'x')),
      std::string(3 << 20, 'x'))});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string zip;  // written as TOOLS/GAMES.ZIP when not empty
    std::vector<std::pair<std::string, std::string>> env;
    // In the cases below, 1 stands for a member the program could not extract, 2 for a ZIP or stub
    // that is missing or unusable, 3 for wrong usage and 5 for an unpack limit.
    int exit_code;
    // Searched for anywhere in the output, so a case may give just the part that matters.
    const char* message;
  } cases[] = {
      {"no such ZIP", {"NOSUCH"}, "", {}, 2, "ZIP2EXE: NOSUCH.ZIP: file not found"},
      {"no ZIP at all",
       {"GAMES"},
       "just some text, no archive",
       {},
       2,
       "GAMES.ZIP: not a ZIP file"},
      {"the stub is missing",
       {"GAMES"},
       zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "a")}),
       {{"QUARLO_SFX_STUB", "/nonexistent/stub.exe"}},
       2,
       "ZIP2EXE: /nonexistent/stub.exe: the self-extractor stub is missing or unreadable"},
      {"no argument", {}, "", {}, 3, "Usage: ZIP2EXE zipfile"},
      // What PKUNZIP calls damaged or overlapping, and members the program
      // could not extract, make no program.
      {"a directory of 0 bytes that declares members",
       {"GAMES"},
       sfx_test::ZeroByteDirectoryZip(),
       {},
       2,
       "ZIP2EXE: GAMES.ZIP: the central directory is damaged; no program written"},
      {"forty records on one local header",
       {"GAMES"},
       sfx_test::OneHeaderManyRecordsZip(),
       {},
       2,
       "ZIP2EXE: GAMES.ZIP: members overlap one another, refused; no program written"},
      {"the last part of a split archive",
       {"GAMES"},
       LastPartOfASplitArchive(),
       {},
       2,
       "ZIP2EXE: GAMES.ZIP: the last part of a split archive; its other parts are needed; no "
       "program written"},
      {"an encrypted member",
       {"GAMES"},
       zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "a"), encrypted}),
       {},
       1,
       "ZIP2EXE: GAMES.ZIP: SECRET.TXT: encrypted, which the program cannot extract; no program "
       "written"},
      {"a method nothing here decodes",
       {"GAMES"},
       zip_test::BuildZip({zip_test::TestMember::Packed("P.TXT", zip::kPpmd, 0, "xx", "abc")}),
       {},
       1,
       "ZIP2EXE: GAMES.ZIP: P.TXT: unsupported compression method (PPMd); no program written"},
      {"a method number nobody knows",
       {"GAMES"},
       zip_test::BuildZip({zip_test::TestMember::Packed("U.TXT", 77, 0, "xx", "abc")}),
       {},
       1,
       "U.TXT: unsupported compression method (Unk:77)"},
      {"more to Deflate again than the unpack limit",
       {"GAMES"},
       big_bzip2,
       {{"QUARLO_UNPACK_LIMIT_MB", "2"}, {"QUARLO_UNPACK_RATIO", "100000"}},
       5,
       "ZIP2EXE: GAMES.ZIP: more than 2 MB unpacked in this run; no program written"},
      {"more to Deflate again than the ratio allows",
       {"GAMES"},
       big_bzip2,
       {},
       5,
       "ZIP2EXE: GAMES.ZIP: more than 100 times the archive's size unpacked in this run; no "
       "program written"},
  };
  // A fresh board for each case keeps the files of one from showing up in the folder listing of
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchBoard board;
    // Made by hand because the tool is run directly here and needs its working folder even when a
    // case has no ZIP to put there.
    board.MakeDir(kTool);
    if (!c.zip.empty()) board.Write(kTool + "/GAMES.ZIP", c.zip);
    quarlo_test::RunOptions options;
    options.args = c.args;
    options.cwd = kTool;
    options.env = c.env;
    RunResult r = board.Run(sfx_test::Zip2Exe(), options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // The folder must hold the input ZIP and nothing else, so a half-written GAMES.EXE or a
    // leftover temporary file fails the case.
    std::vector<std::string> left = board.List(kTool);
    std::vector<std::string> expected;
    if (!c.zip.empty()) expected.push_back("GAMES.ZIP");
    EXPECT_EQ(left, expected);
  }
}

TEST(Zip2ExeTest, TheInterpreterFindsItAsTheDoorRunsIt) {
  ScratchBoard board;
  board.MakeDir("FILES");
  std::string zip = zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "a")});
  board.Write("FILES/GAMES.ZIP", zip);
  board.MakeDir("WORK");
  quarlo_test::RunOptions options;
  options.cwd = "WORK";
  // The ZIP is named by a full DOS path without extension, while the program must appear in the
  // current folder, WORK, and not beside the ZIP.
  RunResult r = board.RunCommand(" /C ZIP2EXE C:\\FILES\\GAMES > NUL:", options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The redirection to NUL: must swallow what ZIP2EXE prints; text here would mean that it went
  // round the interpreter's redirection.
  EXPECT_EQ(r.out, "");
  const std::string program = board.Read("WORK/GAMES.EXE");
  EXPECT_EQ(program.size(), Stub().size() + zip.size());
  EXPECT_EQ(program.substr(0, Stub().size()), Stub());
}

TEST(Zip2ExeTest, TheProgramIsNamedAfterTheLastPartOfThePath) {
  ScratchBoard board;
  board.MakeDir("AREA");
  board.Write("AREA/games.zip", zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "a")}));
  board.MakeDir(kTool);
  // One argument is absolute and lacks the extension, the other is relative and has it. Both must
  // give games.EXE: folder and .zip dropped, the case of the name kept, .EXE added in capitals.
  for (const char* arg : {"C:\\AREA\\games", "..\\AREA\\games.zip"}) {
    SCOPED_TRACE(arg);
    quarlo_test::RunOptions options;
    options.args = {arg};
    options.cwd = kTool;
    RunResult r = board.Run(sfx_test::Zip2Exe(), options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(board.List(kTool), std::vector<std::string>{"games.EXE"});
    // Without this the program from the first argument would still be there and let the second
    // pass even if it wrote nothing.
    unlink(board.Path(kTool + "/games.EXE").c_str());
  }
}

// The ZIP mixes two methods that are carried over with two that must be unpacked and Deflated
// again, and gives the latter the awkward record forms: a data descriptor, ZIP64 fields and a
// ZIP64 end record. Sizes and offsets change here, so the members cannot simply be copied.
TEST(Zip2ExeTest, MembersOfMethodsTheStubLacksAreDeflatedAgainAndToolsTestItClean) {
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/unzip"), "Info-ZIP unzip (/usr/bin/unzip)");
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/7z"), "7z of p7zip-full (/usr/bin/7z)");
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "row " + std::to_string(i % 97) + "\r\n";
  zip_test::TestMember bzip2 =
      zip_test::TestMember::Packed("B.TXT", zip::kBzip2, 0, zip_test::Bzip2(text), text);
  // With a descriptor the CRC and sizes follow the data, so the rewritten member cannot rely on
  // its old local header for them.
  bzip2.descriptor = true;
  zip_test::TestMember lzma = zip_test::TestMember::Packed(
      "L.TXT", zip::kLzma, zip::kFlagLzmaEndMarker, zip_test::ZipLzma(text), text);
  lzma.zip64 = true;
  // The year counts from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 15 << 9 | 3 <<
  // 5 | 7 is 7783, the 7th of March 1995. A date of its own shows whether it survives the
  // rewriting.
  lzma.dos_date = ((1995 - 1980) << 9) | (3 << 5) | 7;
  std::vector<zip_test::TestMember> members = {
      zip_test::TestMember::Stored("S.TXT", "stored"), bzip2, lzma,
      zip_test::TestMember::Packed("D.TXT", zip::kDeflated, 0, zip_test::RawDeflate(text), text)};
  zip_test::ArchiveOptions options;
  options.zip64_end = true;
  const std::string zip = zip_test::BuildZip(members, options);
  ScratchBoard board;
  RunResult made = MakeProgram(board, "GAMES", zip);
  ASSERT_EQ(made.exit_code, 0) << made.out;

  ExpectToolsTestItClean(board);

  // Each member as the program holds it: the stub's methods as they were,
  // the others Deflated, with the CRC, length, date and time kept.
  archive::HostArchiveFile file;
  ASSERT_EQ(file.Open(board.Path(kTool + "/GAMES.EXE")), archive::Status::kOk);
  zip::ZipArchive archive;
  ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
  EXPECT_EQ(archive.prefix_size(), 0);
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  // Indexed like members, so this also demands that the order of the directory is kept.
  const uint16_t methods[] = {zip::kStored, zip::kDeflated, zip::kDeflated, zip::kDeflated};
  for (size_t i = 0; i < members.size(); ++i) {
    ASSERT_TRUE(reader.Next(&entry)) << i;
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.name, members[i].name);
    EXPECT_EQ(entry.method, methods[i]);
    EXPECT_EQ(entry.crc, members[i].crc);
    EXPECT_EQ(entry.uncompressed_size, members[i].uncompressed_size);
    EXPECT_EQ(entry.dos_date, members[i].dos_date);
    EXPECT_EQ(entry.dos_time, members[i].dos_time);
    archive::Status status;
    // Reading the content back proves that the new Deflate data matches the kept CRC and length,
    // which the directory fields alone would not show.
    std::string content = zip_test::ReadMember(file, entry.name, &status);
    EXPECT_EQ(status, archive::Status::kOk) << archive::StatusText(status);
    EXPECT_TRUE(content == (i == 0 ? "stored" : text));
  }
  // Next also returns false on an error, so the status below is needed to tell the plain end of
  // the directory from a damaged one.
  EXPECT_FALSE(reader.Next(&entry));
  EXPECT_EQ(reader.status(), archive::Status::kOk);
}

TEST(Zip2ExeTest, ADamagedMemberOfAnotherMethodIsCarriedForTheProgramToNameAndTheRestKept) {
  // Its CRC is wrong: the program carries its bytes under that CRC, so on
  // DOS it is named a CRC error, deleted, and the members after it kept.
  zip_test::TestMember bad =
      zip_test::TestMember::Packed("BAD.TXT", zip::kBzip2, 0, zip_test::Bzip2("abc"), "abc");
  // Flipping one bit is enough to make the CRC wrong while the bzip2 data itself still unpacks to
  // "abc".
  bad.crc ^= 1;
  ScratchBoard board;
  RunResult made = MakeProgram(
      board, "GAMES", zip_test::BuildZip({bad, zip_test::TestMember::Stored("GOOD.TXT", "good")}));
  // Unlike an encrypted member or an unknown method, a wrong CRC does not stop the program from
  // being written.
  ASSERT_EQ(made.exit_code, 0) << made.out;
  archive::HostArchiveFile file;
  ASSERT_EQ(file.Open(board.Path(kTool + "/GAMES.EXE")), archive::Status::kOk);
  archive::Status status;
  // The content comes back whole although the status reports the bad CRC, so the member was
  // neither cut short nor given a freshly computed CRC that would hide the damage.
  EXPECT_EQ(zip_test::ReadMember(file, "BAD.TXT", &status), "abc");
  EXPECT_EQ(status, archive::Status::kBadCrc);
  EXPECT_EQ(zip_test::ReadMember(file, "GOOD.TXT", &status), "good");
  EXPECT_EQ(status, archive::Status::kOk);
}

}  // namespace
