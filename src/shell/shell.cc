#include "shell/shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/caller_output.h"
#include "dos/drive_map.h"
#include "dos/write_all.h"
#include "shell/builtins.h"
#include "shell/command_line.h"
#include "shell/messages.h"
#include "shell/pipeline.h"

namespace shell {

namespace {

int SetupError(const std::string& message) {
  std::string text = "quarlo-command: " + message + "\n";
  dos::WriteAll(2, text.data(), text.size());
  return 2;
}

// A standard handle the interpreter was started without is opened on the
// null device, so that no pipe or file it opens takes that number and is
// then mistaken for the caller.
void OpenMissingStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return;
  }
}

}  // namespace

int RunInterpreter(int argc, char** argv) {
  OpenMissingStandardHandles();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  std::string_view line;
  if (!CommandLineOfTail(tail, &line)) {
    return SetupError("runs one command line: quarlo-command \"/C command line\"");
  }
  std::vector<Stage> stages;
  switch (ParseLine(line, &stages)) {
    case ParseStatus::kEmpty:
      return 0;
    case ParseStatus::kSyntaxError: {
      dos::CallerOutput out(1);
      out.Line(kSyntaxError);
      return 1;
    }
    case ParseStatus::kOk:
      break;
  }

  char cwd[dos::kHostPathMax];
  if (getcwd(cwd, sizeof cwd) == nullptr) {
    return SetupError(std::string("cannot read the current directory: ") + strerror(errno));
  }
  dos::DriveMap drives;
  std::string error;
  if (!drives.LoadFromEnvironment(cwd, &error)) return SetupError(error);
  if (!drives.EnterHostDirectory(cwd)) {
    return SetupError(std::string("started in ") + cwd + ", outside every mapped drive");
  }
  ShellContext context;
  context.drives = &drives;
  return RunPipeline(stages, context);
}

}  // namespace shell
