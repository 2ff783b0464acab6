// The pieces of PKZIP and PKUNZIP: filespecs, the listing's lines and the
// typed text's line ends. (Caller output, the pager and the wildcards are
// the DOS layer's, tested in tests/dos.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/programs/typed_text.h"
#include "archive/programs/unpack_limit.h"
#include "dos/caller_output.h"
#include "support/full_disk.h"
#include "support/read_back.h"
#include "zip/programs/extract.h"
#include "zip/programs/filespec.h"
#include "zip/programs/listing.h"
#include "zip/zip_archive.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace {

// The wildcards themselves are dos/wildcard.h's (tests/dos): here, what a
// member filespec adds to them.
TEST(FilespecTest, MemberNamesAndDirectories) {
  struct Case {
    std::string filespec;
    std::string name;
    bool matches;
  } cases[] = {
      {"*", "TEST.TXT", true},        // a bare star means every file
      {"*.TXT", "DOCS/A.TXT", true},  // without a directory only the name counts
      {"DOCS\\*.TXT", "DOCS/A.TXT", true},
      {"docs/*.txt", "DOCS/A.TXT", true},
      {"\\DOCS\\A.TXT", "DOCS/A.TXT", true},
      {"DOCS\\*.TXT", "A.TXT", false},
      {"DOCS\\*.TXT", "OTHER/A.TXT", false},
      {"DOCS\\*.TXT", "DOCS/SUB/A.TXT", false},
      {"*\\*.TXT", "DOCS/A.TXT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zip::MatchesFilespec(c.filespec, c.name), c.matches)
        << c.filespec << " vs " << c.name;
  }
}

TEST(ExtractionNameTest, PathsDroppedUnsafeNamesRefused) {
  struct Case {
    std::string member;
    std::string name;
  } cases[] = {
      {"TEST.TXT", "TEST.TXT"},
      {"DOCS/README.TXT", "README.TXT"},
      {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"../x", "x"},
      {"/etc/x", "x"},
      {"C:EVIL.COM", "EVIL.COM"},
      {"DOCS/", ""},
      {"..", ""},
      {"a/.", ""},
      {"", ""},
      {std::string("A\0B", 3), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zip::ExtractionName(c.member), c.name) << c.member;
}

// A member extracted onto a full disk is not kept, and a file of its name
// that was there stays as it was.
TEST(ExtractionTest, AFullDiskKeepsNothingAndLeavesTheOldFile) {
  std::string bytes = zip_test::BuildZip({zip_test::TestMember::Stored("README.TXT", "new\r\n")});
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  zip::ZipArchive archive;
  ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  ASSERT_TRUE(reader.Next(&entry));

  char pattern[] = "/tmp/quarlo-extract-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("README.TXT") << "old\r\n";
  std::string note;
  archive::Status status;
  {
    quarlo_test::FullDisk full;
    archive::UnpackBudget budget(100);
    status = zip::ExtractHere(file, entry, "README.TXT", true, &budget, &note);
  }
  std::filesystem::current_path(before);

  EXPECT_EQ(status, archive::Status::kWriteError);
  EXPECT_EQ(note.rfind("write error: No space left on device, not kept", 0), 0u) << note;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"README.TXT"});  // no temporary file left
  std::ifstream kept(dir / "README.TXT");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "old\r");
  std::filesystem::remove_all(dir);
}

TEST(ListingTest, RatiosAndMethodNames) {
  EXPECT_EQ(archive::RatioPercent(68, 62), 9);
  EXPECT_EQ(archive::RatioPercent(750054, 2312), 99);
  EXPECT_EQ(archive::RatioPercent(750054, 0), 100);
  EXPECT_EQ(archive::RatioPercent(100, 150), -50);
  EXPECT_EQ(archive::RatioPercent(0, 0), 0);
  EXPECT_EQ(archive::RatioPercent(0, 2), 0);
  EXPECT_EQ(archive::RatioPercent(1, 21474837), -999);
  EXPECT_EQ(archive::RatioPercent(1, UINT64_MAX), -999);
  struct Case {
    uint16_t method;
    const char* name;
  } names[] = {{0, "Stored"},   {1, "Shrunk"},   {2, "Reduced1"}, {5, "Reduced4"},
               {6, "Imploded"}, {8, "Deflated"}, {9, "Deflat64"}, {12, "BZip2"},
               {14, "LZMA"},    {97, "WavPack"}, {42, "Unk:042"}};
  for (const Case& c : names) EXPECT_EQ(zip::MethodName(c.method), c.name);
}

TEST(ListingTest, MemberLines) {
  zip::Entry e;
  e.method = zip::kDeflated;
  e.uncompressed_size = 68;
  e.compressed_size = 62;
  e.crc = 0x5ce2f707;
  e.dos_date = ((2012 - 1980) << 9) | (9 << 5) | 19;
  e.dos_time = (14 << 11) | (21 << 5) | 26;
  e.name = "TEST.ANS";
  EXPECT_EQ(zip::ListingLine(e),
            "      68  Deflated        62     9%  09-19-12  14:21  5ce2f707  TEST.ANS");
  e.name = "BAD\x1b[2JNAME";
  e.flags = zip::kFlagEncrypted;
  e.uncompressed_size = 1234567890;
  e.compressed_size = 99;
  e.method = 42;
  EXPECT_EQ(zip::ListingLine(e),
            "1234567890  Unk:042         99    99%  09-19-12  14:21  5ce2f707  BAD?[2JNAME*");
  // A member grown 30 million times (its ratio once passed an int), under a
  // name of 32,768 bytes (once sent whole to the caller).
  e.name = std::string(32768, 'N');
  e.flags = 0;
  e.uncompressed_size = 1;
  e.compressed_size = 30000000;
  EXPECT_EQ(zip::ListingLine(e),
            "       1  Unk:042   30000000  -999%  09-19-12  14:21  5ce2f707  " +
                std::string(255, 'N') + "...");
}

// A file-backed descriptor, read back after the test writes.
class Capture {
 public:
  Capture() : fd_(memfd_create("capture", MFD_CLOEXEC)) {}
  ~Capture() { close(fd_); }
  int fd() const { return fd_; }
  std::string Text() const { return quarlo_test::ReadBack(fd_); }

 private:
  int fd_;
};

std::string CrcHex(const std::string& bytes) {
  char hex[16];
  snprintf(hex, sizeof hex, "%08x", zip_test::Crc32(bytes));
  return hex;
}

TEST(ListingTest, WholeListing) {
  std::vector<zip_test::TestMember> members = {
      zip_test::TestMember::Stored("GAME.EXE", std::string(100, 'x')),
      zip_test::TestMember::Stored("READ.ME", "Play it\r\n")};
  zip_test::ArchiveOptions options;
  options.comment = "Uploaded to the board\nby a caller";
  std::string bytes = zip_test::BuildZip(members, options);
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  zip::ZipArchive archive;
  ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
  Capture capture;
  {
    dos::CallerOutput out(capture.fd());
    EXPECT_EQ(zip::WriteListing("PKZIP", "C:\\FILES\\GAMES.ZIP", archive, &out),
              archive::Status::kOk);
  }
  EXPECT_EQ(capture.Text(),
            "Searching ZIP: C:\\FILES\\GAMES.ZIP\r\n"
            "\r\n"
            "  Length  Method        Size  Ratio    Date     Time   CRC-32   Name\r\n"
            "--------  --------  --------  -----  --------  -----  --------  ----\r\n"
            "     100  Stored         100     0%  09-19-12  14:21  " +
                CrcHex(std::string(100, 'x')) +
                "  GAME.EXE\r\n"
                "       9  Stored           9     0%  09-19-12  14:21  " +
                CrcHex("Play it\r\n") +
                "  READ.ME\r\n"
                "--------            --------  -----                             -------\r\n"
                "     109                 109     0%                             2 files\r\n"
                "\r\n"
                "Uploaded to the board\r\nby a caller\r\n");
}

// A comment reaches the caller's terminal: nothing in it may clear the
// screen, set the title, remap keys or move the cursor.
TEST(ListingTest, CommentIsShownSafely) {
  const struct {
    const char* what;
    std::string comment;
    std::string shown;
  } cases[] = {
      {"lines", "Welcome\r\nto the board", "Welcome\r\nto the board\r\n"},
      {"bare LFs", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"code page 437 art", "\xc9\xcd\xbb \xb0\xb1\xb2 \x81", "\xc9\xcd\xbb \xb0\xb1\xb2 \x81\r\n"},
      {"clear screen", "\x1b[2JGotcha", "?[2JGotcha\r\n"},
      {"cursor moves", "\x1b[1;1H\x1b[Ksigned", "?[1;1H?[Ksigned\r\n"},
      {"window title", "\x1b]0;owned\x07hi", "?]0;owned?hi\r\n"},
      {"key remapping", "\x1b[0;68;\"DEL *.*\";13p", "?[0;68;\"DEL *.*\";13p\r\n"},
      {"other controls",
       std::string("a\x07"
                   "b\x08"
                   "c\x7f\0"
                   "d\x1b",
                   9),
       "a?b?c??d?\r\n"},
      {"a lone CR", "Free\rPaid", "Free?Paid\r\n"},
      {"colours kept", "\x1b[1;33mGold\x1b[0m\r\n", "\x1b[1;33mGold\x1b[0m\r\n"},
      {"a colour left set is reset", "\x1b[31mRed", "\x1b[31mRed\x1b[0m\r\n"},
      {"no colour that long", "\x1b[" + std::string(30, '1') + "mX",
       "?[" + std::string(30, '1') + "mX\r\n"},
  };
  for (const auto& c : cases) {
    zip_test::ArchiveOptions options;
    options.comment = c.comment;
    std::string bytes = zip_test::BuildZip({}, options);
    archive::MemoryArchiveFile file(bytes.data(), bytes.size());
    zip::ZipArchive archive;
    ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
    Capture capture;
    {
      dos::CallerOutput out(capture.fd());
      zip::WriteListing("PKZIP", "C:\\X.ZIP", archive, &out);
    }
    const std::string totals = "0 files\r\n\r\n";
    std::string text = capture.Text();
    size_t at = text.find(totals);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + totals.size()), c.shown) << c.what;
  }
}

TEST(TypedTextTest, BareLineFeedsBecomeCrLf) {
  Capture capture;
  {
    dos::CallerOutput out(capture.fd());
    archive::TypedText text(&out, nullptr, /*on_callers_line=*/true);
    auto write = [&](const std::string& s) {
      text.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    write("unix\nline");
    write("s\r");
    write("\ndos\r\n\n");  // a CR LF split over two chunks stays one line end
    text.StartMember();
    write("\nnext");  // a new member: its first LF is bare
    text.Message("PKUNZIP: X: CRC error");
    write("\x1b[1mANSI\x1a");
  }
  EXPECT_EQ(capture.Text(),
            "unix\r\nlines\r\ndos\r\n\r\n"
            "\r\nnext\r\n"
            "PKUNZIP: X: CRC error\r\n"
            "\x1b[1mANSI\x1a");
}

// A decoder may hand on more than a block at once: the text is cut into
// blocks, and a CR LF across a cut stays one line end.
TEST(TypedTextTest, LongPiecesAreConvertedWhole) {
  std::string piece(200000, 'a');
  for (size_t i = 100; i < piece.size(); i += 97) piece[i] = '\n';
  piece[65535] = '\r';
  piece[65536] = '\n';
  std::string expected;
  for (size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == '\n' && piece[i - 1] != '\r') expected += '\r';
    expected += piece[i];
  }
  Capture capture;
  {
    dos::CallerOutput out(capture.fd());
    archive::TypedText text(&out, nullptr, /*on_callers_line=*/true);
    text.Write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
  }
  EXPECT_TRUE(capture.Text() == expected);
}

// The member's text as it is, but what follows it (our lines, the next
// member, the door's frame and menu) is not swallowed by a sequence the text
// left open, nor drawn in a colour it left set.
TEST(TypedTextTest, NothingTheTextLeftOpenOrSetReachesWhatFollows) {
  struct Case {
    const char* what;
    std::vector<std::string> members;  // each written after StartMember
    std::string message;               // then a message of ours, when set
    std::string shown;                 // everything, after Finish
  } cases[] = {
      {"plain text", {"plain"}, "", "plain"},
      {"a colour reset by the text itself", {"\x1b[1;31mred\x1b[0m"}, "", "\x1b[1;31mred\x1b[0m"},
      {"a colour left set", {"\x1b[30;40mblack"}, "", "\x1b[30;40mblack\x1b[0m"},
      {"a title left open", {"\x1b]0;owned"}, "", "\x1b]0;owned\x1b\\"},
      {"a title ended by BEL, then blinking",
       {"\x1b]0;t\x07"
        "after\x1b[5m"},
       "",
       "\x1b]0;t\x07"
       "after\x1b[5m\x1b[0m"},
      {"a device control string left open", {"\x1bPq#0;2"}, "", "\x1bPq#0;2\x1b\\"},
      {"a string ended by ESC \\", {"\x1b_app\x1b\\done"}, "", "\x1b_app\x1b\\done"},
      {"a sequence cut after its parameters", {"half \x1b[1;3"}, "", "half \x1b[1;3\x1b\\"},
      {"a lone ESC", {"end\x1b"}, "", "end\x1b\x1b\\"},
      {"a charset choice cut short", {"\x1b("}, "", "\x1b(\x1b\\"},
      {"a cancelled sequence", {"\x1b[1;3\x18x"}, "", "\x1b[1;3\x18x"},
      {"the next member after an open string", {"\x1b]0;", "two"}, "", "\x1b]0;\x1b\\two"},
      {"our message after an open string in a colour",
       {"\x1b[8m\x1b]0;x"},
       "PKUNZIP: X: CRC error",
       "\x1b[8m\x1b]0;x\x1b\\\x1b[0m\r\nPKUNZIP: X: CRC error\r\n"},
  };
  // Into a file or a pipe the members go as they are: nothing is added.
  for (bool on_callers_line : {true, false}) {
    for (const Case& c : cases) {
      Capture capture;
      std::string members;
      {
        dos::CallerOutput out(capture.fd());
        archive::TypedText text(&out, nullptr, on_callers_line);
        for (const std::string& member : c.members) {
          text.StartMember();
          text.Write(reinterpret_cast<const uint8_t*>(member.data()), member.size());
          members += member;
        }
        if (!c.message.empty()) text.Message(c.message);
        text.Finish();
      }
      if (on_callers_line) {
        EXPECT_EQ(capture.Text(), c.shown) << c.what;
      } else if (c.message.empty()) {
        EXPECT_EQ(capture.Text(), members) << c.what << ", not on the caller's line";
      }
    }
  }
}

}  // namespace
