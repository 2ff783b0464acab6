// The copy that COPY and ZIP2EXE share: the same bytes arrive whether the
// kernel copies them or refuses and the buffer does (a pipe, another file
// system, an output opened to append), and a failed read or write is told
// apart.
#include "dos/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/read_back.h"
#include "temp_tree.h"

namespace {

// More than the buffer holds, and no multiple of it.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // The first term alone would repeat every 256 bytes; i / 251 shifts it by one every 251. The
  // whole comes round after 251 * 256 = 64256 bytes, which is no power of two, so blocks of 64 KiB
  // that are swapped or repeated show up as wrong bytes.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
  return bytes;
}

using quarlo_test::ReadBack;

std::string ReadPath(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes = ReadBack(fd);
  close(fd);
  return bytes;
}

void WriteAllTo(int fd, const std::string& bytes) {
  // A fatal assertion returns from this helper alone, not from the test that called it, and needs
  // a void function.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

enum class Input { kFile, kOtherFileSystem, kPipe };
enum class Output { kFile, kAppending, kOtherFileSystem };

TEST(FileCopyTest, TheSameBytesArriveByTheKernelOrThroughTheBuffer) {
  const std::string data = Pattern(300001);
  // A copy that stops at its limit closes the pipe on the feeder.
  signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    Input input;
    Output output;
    bool at_offset;   // read from an offset, not the input's position
    uint64_t start;   // where the copy starts in `data`
    uint64_t length;  // kToTheEnd, or a limit
  } cases[] = {
      {"file to file, to the end", Input::kFile, Output::kFile, false, 0, dos::kToTheEnd},
      {"file to file, a range at an offset", Input::kFile, Output::kFile, true, 1000, 200000},
      {"onto a file opened to append", Input::kFile, Output::kAppending, false, 0, dos::kToTheEnd},
      {"into another file system", Input::kFile, Output::kOtherFileSystem, true, 77, 250000},
      {"from another file system", Input::kOtherFileSystem, Output::kFile, false, 0,
       dos::kToTheEnd},
      {"from a pipe", Input::kPipe, Output::kFile, false, 0, dos::kToTheEnd},
      {"from a pipe, a limit", Input::kPipe, Output::kFile, false, 0, 123457},
      {"a limit past the end of the input", Input::kFile, Output::kFile, true, 299000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos_test::TempTree tree;
    int from = -1;
    int pipe_ends[2] = {-1, -1};
    std::thread feeder;
    switch (c.input) {
      case Input::kFile:
        tree.File("IN.BIN", data);
        from = open(tree.Path("IN.BIN").c_str(), O_RDONLY | O_CLOEXEC);
        break;
      case Input::kOtherFileSystem:
        from = memfd_create("in", MFD_CLOEXEC);
        WriteAllTo(from, data);
        lseek(from, 0, SEEK_SET);
        break;
      case Input::kPipe:
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        from = pipe_ends[0];
        feeder = std::thread([&] {
          // The reader may stop at its limit: its end of the pipe closes.
          for (size_t at = 0; at < data.size();) {
            ssize_t n = write(pipe_ends[1], data.data() + at, data.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          close(pipe_ends[1]);
        });
        break;
    }
    ASSERT_GE(from, 0);
    const std::string before = c.output == Output::kAppending ? "already here\r\n" : "";
    int to = -1;
    if (c.output == Output::kOtherFileSystem) {
      to = memfd_create("out", MFD_CLOEXEC);
    } else {
      tree.File("OUT.BIN", before);
      int flags = O_WRONLY | O_CLOEXEC | (c.output == Output::kAppending ? O_APPEND : 0);
      to = open(tree.Path("OUT.BIN").c_str(), flags);
    }
    ASSERT_GE(to, 0);

    uint64_t offset = c.start;
    dos::CopyOutcome outcome =
        dos::CopyFileBytes(from, c.at_offset ? &offset : nullptr, to, c.length);
    close(from);
    if (feeder.joinable()) feeder.join();

    const std::string expected =
        data.substr(c.start, c.length == dos::kToTheEnd ? std::string::npos : c.length);
    EXPECT_TRUE(outcome.ok()) << outcome.read_error << " " << outcome.write_error;
    EXPECT_EQ(outcome.copied, expected.size());
    if (c.at_offset) {
      EXPECT_EQ(offset, c.start + expected.size());
    }
    const std::string got =
        c.output == Output::kOtherFileSystem ? ReadBack(to) : ReadPath(tree.Path("OUT.BIN"));
    EXPECT_EQ(got.size(), before.size() + expected.size());
    EXPECT_TRUE(got == before + expected) << "the bytes differ";
    close(to);
  }
}

TEST(FileCopyTest, AnOffsetLeavesTheInputsPositionAlone) {
  dos_test::TempTree tree;
  tree.File("IN.BIN", Pattern(100000));
  int from = open(tree.Path("IN.BIN").c_str(), O_RDONLY | O_CLOEXEC);
  int to = memfd_create("out", MFD_CLOEXEC);
  ASSERT_EQ(lseek(from, 10, SEEK_SET), 10);
  uint64_t offset = 5000;
  EXPECT_TRUE(dos::CopyFileBytes(from, &offset, to, 70000).ok());
  EXPECT_EQ(lseek(from, 0, SEEK_CUR), 10);
  // Without one the position is where the copy goes on from.
  EXPECT_TRUE(dos::CopyFileBytes(from, nullptr, to, 90).ok());
  EXPECT_EQ(lseek(from, 0, SEEK_CUR), 100);
  EXPECT_EQ(ReadBack(to), Pattern(100000).substr(5000, 70000) + Pattern(100000).substr(10, 90));
  close(from);
  close(to);
}

TEST(FileCopyTest, AFailedReadOrWriteIsToldApart) {
  struct Case {
    const char* what;
    bool input_is_directory;
    const char* output;  // a path opened as given, or null for a file of the tree
    int output_flags;
    int read_error;
    int write_error;
  } cases[] = {
      {"the input is a directory", true, nullptr, O_WRONLY, EISDIR, 0},
      {"the disk is full", false, "/dev/full", O_WRONLY, 0, ENOSPC},
      {"the output is open only to read", false, nullptr, O_RDONLY, 0, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos_test::TempTree tree;
    tree.File("IN.BIN", Pattern(70000));
    tree.File("OUT.BIN");
    int from = c.input_is_directory ? open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                    : open(tree.Path("IN.BIN").c_str(), O_RDONLY | O_CLOEXEC);
    int to = open(c.output != nullptr ? c.output : tree.Path("OUT.BIN").c_str(),
                  c.output_flags | O_CLOEXEC);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    dos::CopyOutcome outcome = dos::CopyFileBytes(from, nullptr, to, dos::kToTheEnd);
    EXPECT_EQ(outcome.read_error, c.read_error);
    EXPECT_EQ(outcome.write_error, c.write_error);
    EXPECT_FALSE(outcome.ok());
    // Bytes read but refused by the output do not count as copied.
    EXPECT_EQ(outcome.copied, 0u);
    close(from);
    close(to);
  }
}

}  // namespace
