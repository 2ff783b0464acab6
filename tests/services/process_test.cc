/*
 * Exercises the process services (parameters, current directory, directory changes, running a
 * program) against a fake platform. SetUp installs that platform for each test; a test sets its
 * fields, calls the service, and then reads back what the platform now holds or logged. Failures
 * arrive in the shared PendingError, and TakeIoResult returns the number and clears it, so a check
 * that expects an error also readies the state for the next call.
 */
#include "services/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/fake_platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace quarlo_test {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { os = &InstallFakePlatform(); }
  FakePlatform* os = nullptr;
};

// Only blanks and tabs separate parameters. Commas and quotes are ordinary characters, so the last
// case splits inside the quoted text and gives three parameters, not two.
TEST_F(ProcessTest, ParametersAreRunsAboveBlank) {
  struct Case {
    std::string tail;
    std::vector<std::string> parameters;
  } cases[] = {
      {"  /q   /r ", {"/q", "/r"}},
      {"/q\t/r", {"/q", "/r"}},
      {"", {}},
      {"/q,/r \"a b\"", {"/q,/r", "\"a", "b\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    os->tail = c.tail;
    ASSERT_EQ(ParameterCount(), static_cast<int>(c.parameters.size()));
    ShortString<127> p;
    for (size_t i = 0; i < c.parameters.size(); ++i) {
      Parameter(static_cast<int>(i) + 1, p);
      EXPECT_EQ(p.view(), c.parameters[i]);
    }
    // p still holds the last parameter here, so an empty result shows that an index past the end
    // clears the string.
    Parameter(static_cast<int>(c.parameters.size()) + 1, p);
    EXPECT_TRUE(p.empty());
  }
}

TEST_F(ProcessTest, CurrentDirText) {
  ShortString<255> dir;
  CurrentDir(0, dir);
  EXPECT_EQ(dir.view(), "C:\\");
  // The fake counts drives from 0, so 2 is C. CurrentDir counts from 1, so 3 is C, and 0 means the
  // current drive.
  os->current_dirs[2] = "BBS\\DOORS";
  CurrentDir(3, dir);
  EXPECT_EQ(dir.view(), "C:\\BBS\\DOORS");
  CurrentDir(4, dir);  // D is not mapped: letter and ":\" alone, no error
  EXPECT_EQ(dir.view(), "D:\\");
  // The path is cut to the capacity without an error: C:\BBS\DOORS becomes the four characters
  // C:\B.
  ShortString<4> short_dir;
  CurrentDir(0, short_dir);
  EXPECT_EQ(short_dir.view(), "C:\\B");
  EXPECT_EQ(PendingError, 0);
}

TEST_F(ProcessTest, ChangeDirDriveRules) {
  os->dirs.insert("\\BBS");
  ChangeDir("");
  EXPECT_EQ(PendingError, 0);
  EXPECT_TRUE(os->log.empty() || os->log.back() != "chdir ");

  ChangeDir("q:\\x");  // an unmapped drive: nothing changes
  EXPECT_EQ(TakeIoResult(), 15);
  EXPECT_EQ(os->current_drive, 2);

  os->mapped_drives.insert(3);
  ChangeDir("d:");  // the drive alone: selected, no directory change
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(os->current_drive, 3);

  ChangeDir("C:\\NOWHERE");  // the drive changes even when the directory fails
  EXPECT_EQ(TakeIoResult(), 3);
  EXPECT_EQ(os->current_drive, 2);

  ChangeDir("C:\\BBS");
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(os->current_dirs[2], "BBS");
}

TEST_F(ProcessTest, MakeAndRemoveDirReportThroughPendingError) {
  MakeDir("\\_$LHTMP");
  EXPECT_EQ(TakeIoResult(), 0);
  MakeDir("\\_$LHTMP");
  EXPECT_EQ(TakeIoResult(), 5);
  RemoveDir("\\_$LHTMP");
  EXPECT_EQ(TakeIoResult(), 0);
  RemoveDir("\\_$LHTMP");
  EXPECT_EQ(TakeIoResult(), 3);
}

// The program path is cut to 79 characters (103 are given) and the tail to 126 (200 are given).
// The command still runs and no error is left pending.
TEST_F(ProcessTest, RunCommandCutsTailAndProgram) {
  std::string tail(200, 't');
  std::string program = "C:\\" + std::string(100, 'P');
  RunCommand(program, tail);
  ASSERT_EQ(os->executed.size(), 1u);
  EXPECT_EQ(os->executed[0], program.substr(0, 79) + "|" + tail.substr(0, 126));
  EXPECT_EQ(PendingError, 0);
}

TEST_F(ProcessTest, RunCommandDeliversWhatTheDoorWroteFirst) {
  // Standard output redirected to a file buffers until it is full; the
  // program's own output must not land inside that text.
  os->output_is_device = false;
  // The stream is bound and opened again after the flag changes, so that it is set up for a file
  // and the text waits in its buffer.
  Bind(StandardOutput, "");
  OpenWrite(StandardOutput);
  WriteText(StandardOutput, "before the program");
  EndStatement(StandardOutput);
  RunCommand("C:\\COMMAND.COM", " /C X");
  ASSERT_EQ(os->executed.size(), 1u);
  EXPECT_EQ(os->console_output, "before the program");
}

}  // namespace
}  // namespace quarlo_test
