// Our test reader against an archive a real LHA made: if it decodes every
// member to its CRC, the reader's idea of the format is the writers' one,
// and the other tests may judge our archives by it.
#include <gtest/gtest.h>

#include <filesystem>

#include "lzh_test_util.h"
#include "support/fixtures.h"

namespace {

TEST(LegacyArchive, OurReaderDecodesEveryMemberOfARealWritersArchive) {
  std::string path = std::string(QUARLO_LEGACY_DIR) + "/LHA114.LZH";
  QUARLO_NEED_FIXTURE(std::filesystem::exists(path), "the legacy archive " << path);
  std::vector<lzh_test::ReadMember> members;
  std::string problem;
  ASSERT_TRUE(lzh_test::ReadArchive(lzh_test::ReadFile(path), &members, &problem)) << problem;
  ASSERT_EQ(members.size(), 15u);
  int packed = 0;
  for (const auto& m : members) {
    EXPECT_TRUE(m.crc_ok) << m.name;
    if (m.method == "-lh5-") ++packed;
  }
  EXPECT_EQ(packed, 7);  // the others are stored
}

}  // namespace
