// The directory reader on crafted archives: where the ZIP starts, where
// its directory is, how names come out, and what damage does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/member_reader.h"
#include "zip/zip_archive.h"
#include "zip/zip_format.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace {

using archive::Status;
using zip_test::ArchiveOptions;
using zip_test::BuildZip;
using zip_test::StringSink;
using zip_test::TestMember;

// What one archive gave, for the tests to compare. entries, contents and statuses grow together,
// so index i is the same member in all three. After a failed open only that status is set: end
// stays kOk and the lists stay empty, so open has to be checked first.
struct Listed {
  archive::Status open = archive::Status::kOk;
  archive::Status end = archive::Status::kOk;
  int64_t prefix = 0;
  std::string comment;
  bool zip64 = false;
  bool split = false;
  std::vector<zip::Entry> entries;
  std::vector<std::string> contents;  // decoded, "<error>" when it failed
  std::vector<archive::Status> statuses;
};

// Opens the archive, walks its directory and decodes every member.
Listed ReadAll(const std::string& bytes) {
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  zip::ZipArchive archive;
  Listed listed;
  listed.open = archive.Open(&file);
  if (listed.open != archive::Status::kOk) return listed;
  listed.prefix = archive.prefix_size();
  listed.comment = archive.comment();
  listed.zip64 = archive.zip64();
  listed.split = archive.split();
  zip::DirectoryReader reader(archive);
  zip::Entry e;
  // A false Next can mean the end or damage, so the reader's status is taken after the loop. A
  // member that fails to decode is recorded and the walk goes on, which lets a test see a bad
  // member between good ones.
  while (reader.Next(&e)) {
    StringSink sink;
    archive::Status status = zip::ExtractMember(file, e, sink);
    listed.entries.push_back(e);
    listed.statuses.push_back(status);
    listed.contents.push_back(status == archive::Status::kOk ? sink.bytes : "<error>");
  }
  listed.end = reader.status();
  return listed;
}

// Offsets in later tests rest on these lengths: a 30-byte local header, a 7-byte name and 7 bytes
// of data put the second member at 30 + 7 + 7 = 44. Changing a name or content here moves the
// places those tests cut and patch.
std::vector<TestMember> TwoMembers() {
  return {TestMember::Stored("ONE.TXT", "first\r\n"), TestMember::Stored("TWO.TXT", "second\r\n")};
}

TEST(DirectoryTest, PlainArchive) {
  Listed l = ReadAll(BuildZip(TwoMembers()));
  ASSERT_EQ(l.open, archive::Status::kOk);
  EXPECT_EQ(l.end, archive::Status::kOk);
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[0].name, "ONE.TXT");
  EXPECT_EQ(l.contents[1], "second\r\n");
}

TEST(DirectoryTest, BytesBeforeTheZip) {
  // A self-extractor's stub in front, with offsets counted from the ZIP
  // (a stub simply put in front) or from the file (offsets adjusted).
  for (bool adjusted : {false, true}) {
    ArchiveOptions options;
    options.prefix = "MZ" + std::string(3000, '\x90');
    options.offsets_include_prefix = adjusted;
    Listed l = ReadAll(BuildZip(TwoMembers(), options));
    ASSERT_EQ(l.open, archive::Status::kOk) << adjusted;
    // The prefix is 2 + 3000 = 3002 bytes. Adjusted offsets already count from the start of the
    // file, so nothing has to be added to them and the size reported is 0.
    EXPECT_EQ(l.prefix, adjusted ? 0 : 3002);
    ASSERT_EQ(l.contents.size(), 2u);
    EXPECT_EQ(l.contents[0], "first\r\n");
    EXPECT_EQ(l.contents[1], "second\r\n");
  }
}

TEST(DirectoryTest, CommentEvenWithASignatureInIt) {
  ArchiveOptions options;
  // A search for the end record from the back of the file meets these four bytes before the real
  // signature, so a match on the signature alone would give the wrong record.
  options.comment = "Board ads\r\nPK\x05\x06 not an end record\r\n";
  Listed l = ReadAll(BuildZip(TwoMembers(), options));
  ASSERT_EQ(l.open, archive::Status::kOk);
  EXPECT_EQ(l.comment, options.comment);
  EXPECT_EQ(l.entries.size(), 2u);
}

TEST(DirectoryTest, Zip64RecordsAndExtraField) {
  std::vector<TestMember> members = TwoMembers();
  members[1].zip64 = true;
  ArchiveOptions options;
  options.zip64_end = true;
  Listed l = ReadAll(BuildZip(members, options));
  ASSERT_EQ(l.open, archive::Status::kOk);
  EXPECT_TRUE(l.zip64);
  EXPECT_EQ(l.end, archive::Status::kOk);
  ASSERT_EQ(l.contents.size(), 2u);
  EXPECT_EQ(l.entries[1].uncompressed_size, 8u);
  EXPECT_EQ(l.contents[1], "second\r\n");
}

// The ZIP64 records count when a field of the end record is all ones, or
// when they lead to a directory; bytes before the end record that only
// look like a locator (the end of the last name) are a name.
TEST(DirectoryTest, Zip64RecordsOnlyWhenAskedForOrLeadingToADirectory) {
  std::vector<TestMember> lookalike = TwoMembers();
  // The signature and the 16 characters after it make 20 bytes, the length of a ZIP64 locator. As
  // the end of the last name they stand right before the end record, where a locator would be.
  lookalike[1].name = std::string("TWO PK\x06\x07", 8) + "0123456789abcdef";
  ArchiveOptions zip64_end;
  zip64_end.zip64_end = true;
  std::string unasked = BuildZip(TwoMembers(), zip64_end);
  const size_t end = unasked.size() - 22;
  const size_t directory = unasked.find(std::string("PK\x01\x02", 4));
  const size_t record = unasked.rfind(std::string("PK\x06\x06", 4));
  auto put = [](std::string* bytes, size_t at, uint64_t value, int n) {
    for (int i = 0; i < n; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
  };
  // Replaces the all-ones fields with true values: two members on this disk and in all, then the
  // directory's size and offset. The directory ends where the ZIP64 record starts, so its size is
  // record - directory. The ZIP64 records stay in place, valid but no longer needed.
  put(&unasked, end + 8, 2, 2);
  put(&unasked, end + 10, 2, 2);
  put(&unasked, end + 12, record - directory, 4);
  put(&unasked, end + 16, directory, 4);
  std::string lost = BuildZip(TwoMembers(), zip64_end);
  // Spoils the third byte of the ZIP64 record's signature. The end record keeps its all-ones
  // fields, so it has no true directory position to fall back on and opening has to fail.
  lost[lost.rfind(std::string("PK\x06\x06", 4)) + 2] = 'X';
  const struct {
    const char* what;
    std::string zip;
    Status open;
    bool zip64;
  } cases[] = {
      {"a last name ending in the locator's bytes", BuildZip(lookalike), Status::kOk, false},
      {"ZIP64 records the end record does not ask for", unasked, Status::kOk, true},
      {"an end record asking for ZIP64 records that are not there", lost, Status::kBadDirectory,
       false},
  };
  for (const auto& c : cases) {
    Listed l = ReadAll(c.zip);
    EXPECT_EQ(l.open, c.open) << c.what;
    if (c.open != Status::kOk) continue;
    EXPECT_EQ(l.zip64, c.zip64) << c.what;
    EXPECT_EQ(l.end, Status::kOk) << c.what;
    EXPECT_EQ(l.contents, (std::vector<std::string>{"first\r\n", "second\r\n"})) << c.what;
  }
}

// Damage named as it is: the last part of a split archive says so, and a
// file whose start is missing serves what is left and calls the rest
// truncated (its offsets once ran past the file and failed as a read).
TEST(DirectoryTest, SplitArchivesLastPartAndAMissingStart) {
  std::string part = BuildZip(TwoMembers());
  part[part.size() - 22 + 4] = 2;  // this disk
  part[part.size() - 22 + 6] = 2;  // the directory's disk
  Listed l = ReadAll(part);
  ASSERT_EQ(l.open, Status::kOk);
  EXPECT_TRUE(l.split);
  EXPECT_FALSE(ReadAll(BuildZip(TwoMembers())).split);

  // The first local header and name take 37 bytes, so a cut at 40 removes them and 3 bytes of
  // data. The second local header moves from 44 to 4 while its recorded offset stays 44, hence the
  // prefix of -40. The first member would start at -40, before the file.
  l = ReadAll(BuildZip(TwoMembers()).substr(40));  // inside the first member
  ASSERT_EQ(l.open, Status::kOk);
  EXPECT_EQ(l.prefix, -40);
  ASSERT_EQ(l.statuses.size(), 2u);
  EXPECT_EQ(l.statuses[0], Status::kTruncated);
  EXPECT_EQ(l.contents[1], "second\r\n");
}

// A 16-bit count of 70000 wraps to 70000 - 65536 = 4464. The reader has to walk on to the real end
// of the directory and accept a count that agrees modulo 65536, while a plain mismatch stays an
// error, as CountDifferingFromTheEndRecord expects.
TEST(DirectoryTest, MoreThan65535Members) {
  std::vector<TestMember> members;
  for (int i = 0; i < 70000; ++i)
    members.push_back(TestMember::Stored("F" + std::to_string(i), "x"));
  // With ZIP64 end records, and without them (a writer that lets the 16-bit
  // count wrap around).
  for (bool zip64 : {true, false}) {
    ArchiveOptions options;
    options.zip64_end = zip64;
    std::string bytes = BuildZip(members, options);
    archive::MemoryArchiveFile file(bytes.data(), bytes.size());
    zip::ZipArchive archive;
    ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
    zip::DirectoryReader reader(archive);
    zip::Entry e, last;
    while (reader.Next(&e)) last = e;
    EXPECT_EQ(reader.status(), archive::Status::kOk) << zip64;
    EXPECT_EQ(reader.count(), 70000u) << zip64;
    EXPECT_EQ(last.name, "F69999");
    StringSink sink;
    EXPECT_EQ(zip::ExtractMember(file, last, sink), archive::Status::kOk);
    EXPECT_EQ(sink.bytes, "x");
  }
}

TEST(DirectoryTest, Utf8NamesBecomeCp437) {
  struct Case {
    std::string stored;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"K\xc3\xa4se.TXT", true, "K\x84se.TXT"},
      {"\xe2\x96\x91\xe2\x82\xac.DAT", true,
       "\xb0?.DAT"},                          // a shade block, and a euro sign CP437 lacks
      {"K\x84se.TXT", false, "K\x84se.TXT"},  // CP437 already: as stored
  };
  for (const Case& c : cases) {
    TestMember m = TestMember::Stored(c.stored, "x");
    if (c.utf8) m.flags |= zip::kFlagUtf8;
    Listed l = ReadAll(BuildZip({m}));
    ASSERT_EQ(l.entries.size(), 1u);
    EXPECT_EQ(l.entries[0].name, c.shown);
  }
}

TEST(DirectoryTest, DataDescriptorMembers) {
  std::vector<TestMember> members = TwoMembers();
  members[0].descriptor = true;
  Listed l = ReadAll(BuildZip(members));
  ASSERT_EQ(l.contents.size(), 2u);
  EXPECT_EQ(l.statuses[0], archive::Status::kOk);
  EXPECT_EQ(l.contents[0], "first\r\n");
  EXPECT_EQ(l.contents[1], "second\r\n");
}

TEST(DirectoryTest, KindsOfMember) {
  TestMember dir = TestMember::Stored("DOCS/", "");
  TestMember dos_dir = TestMember::Stored("GAMES", "");
  dos_dir.external_attributes = zip::kDosAttrDirectory;
  TestMember link = TestMember::Symlink("LINK", "/etc/passwd");
  TestMember fifo = TestMember::Stored("FIFO", "");
  // The upper byte 3 names Unix as the maker, so the upper 16 bits of the attributes are a mode:
  // 0010644 is a FIFO, 0100644 a regular file.
  fifo.version_made_by = 3 << 8;
  fifo.external_attributes = 0010644u << 16;
  TestMember plain_unix = TestMember::Stored("README", "r");
  plain_unix.version_made_by = 3 << 8;
  plain_unix.external_attributes = 0100644u << 16;
  Listed l = ReadAll(BuildZip({dir, dos_dir, link, fifo, plain_unix}));
  ASSERT_EQ(l.entries.size(), 5u);
  EXPECT_TRUE(l.entries[0].is_directory());
  EXPECT_TRUE(l.entries[1].is_directory());
  EXPECT_TRUE(l.entries[2].is_symlink());
  EXPECT_FALSE(l.entries[2].is_plain_file());
  EXPECT_TRUE(l.entries[3].is_plain_file()) << "a FIFO's bytes are served as a file's";
  EXPECT_TRUE(l.entries[4].is_plain_file());
}

TEST(DirectoryTest, NotAZip) {
  for (const std::string& bytes : {std::string(), std::string("PK"), std::string(5000, 'x'),
                                   std::string("This is a text file.\r\n")}) {
    EXPECT_EQ(ReadAll(bytes).open, archive::Status::kNotZip) << bytes.size();
  }
}

TEST(DirectoryTest, DamagedDirectoryServesWhatComesBefore) {
  std::string bytes = BuildZip(TwoMembers());
  // The second central record's signature.
  size_t second = bytes.rfind(std::string("PK\x01\x02", 4));
  // The end record is untouched, so opening succeeds. The damage shows only when the walk reaches
  // the second record, after the first member was handed out.
  bytes[second + 2] = 'X';
  Listed l = ReadAll(bytes);
  ASSERT_EQ(l.open, archive::Status::kOk);
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.contents[0], "first\r\n");
  EXPECT_EQ(l.end, archive::Status::kBadDirectory);
}

TEST(DirectoryTest, CountDifferingFromTheEndRecord) {
  std::string bytes = BuildZip(TwoMembers());
  // This is the low byte of the total count, at offset 10 of the end record; the count for this
  // disk, at offset 8, stays 2. Both real members still come out before the mismatch is reported.
  bytes[bytes.size() - 22 + 10] = 3;  // three members declared
  Listed l = ReadAll(bytes);
  EXPECT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.end, archive::Status::kBadDirectory);
}

TEST(DirectoryTest, DirectoryPointingOutsideTheFile) {
  std::string bytes = BuildZip(TwoMembers());
  // The top byte of the little-endian size at offsets 12 to 15 makes it at least 0x7f000000, or
  // 2,130,706,432 bytes, far more than lie before the end record.
  bytes[bytes.size() - 22 + 15] = 0x7f;  // directory size ~2 GB
  EXPECT_EQ(ReadAll(bytes).open, archive::Status::kBadDirectory);
}

TEST(DirectoryTest, CutShortArchiveIsReadFromItsLocalHeaders) {
  std::vector<TestMember> members = TwoMembers();
  members.push_back(TestMember::Stored("THREE.TXT", std::string(1000, '3')));
  std::string bytes = BuildZip(members);
  // Cut inside the third member's data: the directory is gone.
  std::string cut = bytes.substr(0, bytes.find(std::string(1000, '3')) + 500);
  Listed l = ReadAll(cut);
  // No end record is left, yet the result is not kNotZip: the local headers are enough to list all
  // three members, the last with 500 of its 1000 bytes.
  ASSERT_EQ(l.open, archive::Status::kOk);
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.contents[0], "first\r\n");
  EXPECT_EQ(l.contents[1], "second\r\n");
  EXPECT_EQ(l.statuses[2], archive::Status::kTruncated);
  EXPECT_EQ(l.end, archive::Status::kTruncated);
}

TEST(DirectoryTest, MemberProblems) {
  TestMember encrypted = TestMember::Stored("SECRET", "xxxxxxxxxxxx");
  encrypted.flags |= zip::kFlagEncrypted;
  TestMember unsupported = TestMember::Packed("WAV", zip::kWavPack, 0, "data", "data");
  TestMember bad_crc = TestMember::Stored("BAD", "content");
  bad_crc.crc ^= 1;
  TestMember longer = TestMember::Stored("LONG", "content");
  longer.uncompressed_size = 3;  // stored data longer than the member
  // A huge declared length: nothing is allocated from it, and the data
  // simply runs out.
  TestMember huge = TestMember::Stored("HUGE", "tiny");
  huge.zip64 = true;
  huge.uncompressed_size = uint64_t{1} << 40;
  // The two bytes are a complete, empty Deflate stream; their length is given because one of them
  // is zero. The stream ends cleanly after 0 bytes, so only the size is wrong, while the stored
  // member above runs out of data and counts as corrupt.
  TestMember huge_deflated =
      TestMember::Packed("HUGE2", zip::kDeflated, 0, std::string("\x03\x00", 2), "");
  huge_deflated.zip64 = true;
  huge_deflated.uncompressed_size = uint64_t{1} << 40;
  Listed l = ReadAll(BuildZip({encrypted, unsupported, bad_crc, longer, huge, huge_deflated}));
  ASSERT_EQ(l.statuses.size(), 6u);
  EXPECT_EQ(l.statuses[0], archive::Status::kEncrypted);
  EXPECT_EQ(l.statuses[1], archive::Status::kUnsupportedMethod);
  EXPECT_EQ(l.statuses[2], archive::Status::kBadCrc);
  EXPECT_EQ(l.statuses[3], archive::Status::kBadSize);
  EXPECT_EQ(l.statuses[4], archive::Status::kCorrupt);  // the data ends inside the archive
  EXPECT_EQ(l.statuses[5], archive::Status::kBadSize);
}

TEST(DirectoryTest, LocalHeaderMissing) {
  std::string bytes = BuildZip(TwoMembers());
  // Steps back from the content at 81 over the 7-byte name and the 30-byte header to 44, then one
  // on to the K of the signature. The central directory is intact, so the member is still listed
  // and only its extraction fails.
  bytes[bytes.find("second") - 30 - 7 + 1] = 'Q';  // the second local header's signature
  Listed l = ReadAll(bytes);
  ASSERT_EQ(l.statuses.size(), 2u);
  EXPECT_EQ(l.statuses[0], archive::Status::kOk);
  EXPECT_EQ(l.statuses[1], archive::Status::kBadLocalHeader);
}

TEST(DirectoryTest, RefusingSinkStopsTheMember) {
  struct Refusing : archive::Sink {
    // The member's data is good and not empty, so the failure can come only from this refusal and
    // has to be reported as kWriteError, not as a fault of the archive.
    bool Write(const uint8_t*, size_t) override { return false; }
  } sink;
  std::string bytes = BuildZip(TwoMembers());
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  zip::ZipArchive archive;
  ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
  zip::DirectoryReader reader(archive);
  zip::Entry e;
  ASSERT_TRUE(reader.Next(&e));
  EXPECT_EQ(zip::ExtractMember(file, e, sink), archive::Status::kWriteError);
}

}  // namespace
