// COPY on a disk that fills under it: DOS's message, and no half-written
// target left behind to look like a good copy.
#include "support/full_disk.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/caller_output.h"
#include "dos/drive_map.h"
#include "shell/builtins.h"
#include "support/read_back.h"

namespace {

using quarlo_test::ReadBack;

TEST(FullDiskTest, CopyRemovesTheTargetAndSaysTheDiskIsFull) {
  char pattern[] = "/tmp/quarlo-shell-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // mkdtemp has filled in the X's of pattern in place; canonical then resolves any symbolic link
  // on the way, so root is the directory's real path.
  const std::string root = std::filesystem::canonical(pattern).string();
  std::ofstream(root + "/README.TXT") << "the board's readme\r\n";
  // Drive variables inherited from whoever runs the tests would otherwise reach
  // LoadFromEnvironment below.
  for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("QUARLO_DRIVE_") + c).c_str());

  dos::DriveMap drives;
  std::string error;
  ASSERT_TRUE(drives.LoadFromEnvironment(root, &error)) << error;
  ASSERT_TRUE(drives.EnterHostDirectory(root));
  shell::ShellContext context;
  context.drives = &drives;
  shell::Stage stage;
  // The command's own name is the first word. C: has to be root here, since the checks below look
  // for both files there.
  stage.words = {"COPY", "C:\\README.TXT", "C:\\COPY.TXT"};

  const int capture = memfd_create("capture", MFD_CLOEXEC);
  int status;
  {
    // Locals go in reverse order: out is destroyed before full, and both are gone before capture
    // is read back.
    quarlo_test::FullDisk full;
    dos::CallerOutput out(capture);
    status = shell::RunCopy(stage, context, out);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadBack(capture), "Insufficient disk space\r\n        0 file(s) copied\r\n");
  EXPECT_FALSE(std::filesystem::exists(root + "/COPY.TXT"));
  // A failed copy must cost only the target, never the source.
  EXPECT_TRUE(std::filesystem::exists(root + "/README.TXT"));
  close(capture);
  std::filesystem::remove_all(root);
}

}  // namespace
