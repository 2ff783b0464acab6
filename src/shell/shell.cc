#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dos/caller_line.h"
#include "dos/descriptors.h"
#include "dos/drive_map.h"
#include "dos/program_start.h"
#include "shell/batch_file.h"
#include "shell/builtins.h"
#include "shell/command_line.h"
#include "shell/pipeline.h"
#include "shell/program_search.h"

namespace shell {

namespace {

constexpr const char* kHelp =
    "Usage: quarlo-command \"/C command line\"   (run by the door as C:\\COMMAND.COM)\n"
    "       quarlo-command --check | --help | --version\n"
    "\n"
    "Built in: TYPE, MORE, ECHO, COPY, DEL (ERASE); > and >> redirect, | pipes.\n"
    "External commands come from Quarlo's own archivers (libexec/quarlo), then PATH.\n"
    "See quarlo-command(1).\n";

// Says where each archiver the door runs is found, one line each, as the
// door's set-up check shows them; 1 when one is missing.
int CheckPrograms() {
  dos::DriveMap drives;
  std::string error;
  if (!dos::StartDriveMap(&drives, &error)) drives = dos::DriveMap();
  const std::string self = SelfExecutable();
  const ProgramDirectories places =
      SearchDirectories(self, KnownProgramDirectories(), getenv("PATH"), drives);
  int status = 0;
  for (const char* name : {"PKZIP", "PKUNZIP", "ZIP2EXE", "PAK", "LHARC"}) {
    std::string found;
    if (FindProgram(name, places.directories, &found)) {
      std::printf("ok       %s: %s\n", name, found.c_str());
    } else {
      std::printf("problem  %s: not found beside %s, in Quarlo's libexec or on PATH\n", name,
                  self.c_str());
      status = 1;
    }
  }
  if (status != 0 && !places.ours_found &&
      SearchDirectories(self, KnownProgramDirectories(), nullptr, dos::DriveMap()).ours_found) {
    // Our programs are there, but inside a drive, where none is ever run.
    for (int d = 0; d < dos::kDriveCount; ++d) {
      if (!drives.IsMapped(d)) continue;
      const bool defaulted = d == 2 && getenv("QUARLO_DRIVE_C") == nullptr;
      std::printf(
          "problem  drive %c: is %s%s, and no program inside a drive is run: start the check "
          "in the door's directory with the board's QUARLO_DRIVE_* set\n",
          'A' + d, drives.Root(d),
          defaulted ? " (the current directory became drive C, as no QUARLO_DRIVE_C is set)" : "");
    }
  }
  return status;
}

int SetupError(const std::string& message) {
  dos::ReportSetUpError("quarlo-command", message);
  return 2;
}

}  // namespace

int RunInterpreter(int argc, char** argv) {
  dos::OpenMissingStandardHandles();
  // Before a redirection or pipe takes standard output's place, for the
  // built-in commands and the programs of a pipeline.
  dos::NameCallerLine();
  // The sysop's options stand alone; the door's tail always begins with /C.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("quarlo-command %s\n", QUARLO_VERSION);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--check") return CheckPrograms();
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::string tail = dos::JoinArguments(argc, argv);
  std::string_view line;
  if (!CommandLineOfTail(tail, &line)) {
    return SetupError("runs one command line: quarlo-command \"/C command line\"");
  }
  std::vector<Stage> stages;
  int status = 0;
  if (!ParseForRun(line, &stages, &status)) return status;

  dos::DriveMap drives;
  std::string error;
  if (!dos::StartDriveMap(&drives, &error)) return SetupError(error);
  ShellContext context;
  context.drives = &drives;
  if (NamesBatchFile(stages)) return RunBatchFile(stages[0], context);
  return RunPipeline(stages, context);
}

}  // namespace shell
