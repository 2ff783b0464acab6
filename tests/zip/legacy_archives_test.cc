// Every member of every real DOS-era ZIP decodes to the bytes PKZ204E0.ZIP
// holds stored under the same name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/fixtures.h"
#include "zip/member_reader.h"
#include "zip/methods.h"
#include "zip/zip_archive.h"
#include "zip_test_util.h"

namespace {

using archive::Status;
using zip_test::LegacyDir;
using zip_test::StringSink;

// Decodes a reference archive into a map from member name to bytes, then runs one test over ten
// other archives, decoding each member and looking its name up in that map. Only members that
// extract with kOk enter the map, and it stays empty when the reference cannot be opened, so
// trouble here shows up as a wrong count in the test and not as an error of its own.
std::map<std::string, std::string> StoredOriginals(const std::string& dir) {
  std::map<std::string, std::string> originals;
  archive::HostArchiveFile file;
  if (file.Open(dir + "/PKZ204E0.ZIP") != archive::Status::kOk) return originals;
  zip::ZipArchive archive;
  if (archive.Open(&file) != archive::Status::kOk) return originals;
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  while (reader.Next(&entry)) {
    StringSink sink;
    if (zip::ExtractMember(file, entry, sink) == archive::Status::kOk)
      originals[entry.name] = sink.bytes;
  }
  return originals;
}

class LegacyArchiveTest : public testing::TestWithParam<const char*> {};

TEST_P(LegacyArchiveTest, EveryMemberMatchesTheStoredCopy) {
  std::string dir = LegacyDir();
  QUARLO_NEED_FIXTURE(!dir.empty(), "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  // Built once, by the first parameter to get this far, and reused by later ones in the same
  // process. It comes after the fixture check because it needs a real directory.
  static const std::map<std::string, std::string> originals = StoredOriginals(dir);
  ASSERT_EQ(originals.size(), 15u) << "PKZ204E0.ZIP should hold the fifteen files stored";

  archive::HostArchiveFile file;
  ASSERT_EQ(file.Open(dir + "/" + GetParam()), archive::Status::kOk);
  zip::ZipArchive archive;
  ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  int members = 0;
  std::set<std::string> methods;
  while (reader.Next(&entry)) {
    ++members;
    methods.insert(zip::FindMethod(entry.method)->name);
    StringSink sink;
    archive::Status status = zip::ExtractMember(file, entry, sink);
    EXPECT_EQ(status, archive::Status::kOk) << entry.name << ": " << archive::StatusText(status);
    auto original = originals.find(entry.name);
    // Fatal, unlike the status check above, because the next check dereferences the iterator.
    ASSERT_NE(original, originals.end()) << entry.name;
    EXPECT_TRUE(sink.bytes == original->second)
        << entry.name << " differs (" << sink.bytes.size() << " bytes, want "
        << original->second.size() << ")";
  }
  // Next returning false only ends the loop; the status tells a finished walk from a broken one.
  EXPECT_EQ(reader.status(), archive::Status::kOk);
  EXPECT_GE(members, 5);
  std::string seen;
  for (const auto& m : methods) seen += m + " ";
  RecordProperty("methods", seen);
}

INSTANTIATE_TEST_SUITE_P(Legacy, LegacyArchiveTest,
                         testing::Values("PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP",
                                         "PKZ90A3.ZIP", "PKZ110.ZIP", "PKZ110EI.ZIP",
                                         "PKZ110ES.ZIP", "IMPLODE.ZIP", "PKZ204EX.ZIP"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so the
                           // name is cut at the dot: PKZ110EI.ZIP becomes PKZ110EI.
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
