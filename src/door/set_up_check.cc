/*
 * Tries out what the door needs on this host and prints one line for each finding: drives, drop
 * file, file areas, work directory, write permissions, log and command interpreter. The drop file
 * and the control file go through the door's own readers, handed a StepChecks so that a failure
 * comes back as a value and does not end the process. DOS paths are turned into host paths and
 * then inspected there. The checks share the problem counter, which decides the result, and the
 * Door record: the areas are judged by the security level that the drop file check left in it.
 */
#include "door/set_up_check.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "areas/area_line.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "dos/ascii_case.h"
#include "dos/file_lock.h"
#include "dos/host_inspection.h"
#include "dos/posix_platform.h"
#include "dos/sysop_log.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/text_stream.h"

namespace {

// Raised by Finding and by the interpreter's own report, and not set back between runs: it counts
// for the life of the process.
int g_problems = 0;

// Pads the kind to nine columns, so the texts of "ok", "warning" and "problem" line up. The
// arguments are plain C variadics: a std::string or ShortString must be passed through c_str().
void Finding(const char* kind, const char* format, ...) {
  std::printf("%-9s", kind);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::putchar('\n');
  // The first letter alone decides, so a new kind beginning with p would count as a problem too.
  if (kind[0] == 'p') ++g_problems;
}

// The host path of a DOS path, or the DOS path itself when it resolves to none.
std::string HostOf(dos::PosixPlatform& platform, const char* dos_path) {
  char host[4096];
  if (platform.HostPathOf(dos_path, host, sizeof host) != 0) return std::string(dos_path);
  return host;
}

// Gives the place in the form of the door's own run-time error report. A level that is no number
// fails in ReadAreaLine with error 106 at segment 0005, offset 0040, and reads "run-time error 106
// at 0005:0040".
std::string Site(const StepChecks& checks) {
  char text[64];
  std::snprintf(text, sizeof text, "run-time error %03d at %04X:%04X", checks.error % 1000,
                checks.segment, checks.offset);
  return text;
}

void CheckDrives(dos::PosixPlatform& platform) {
  const dos::DriveMap& drives = platform.drives();
  for (int drive = 0; drive < dos::kDriveCount; ++drive) {
    // Drive 0 is A. An unmapped drive is no finding here; it becomes a problem only when a line of
    // the control file names it.
    if (drives.IsMapped(drive)) Finding("ok", "drive %c: is %s", 'A' + drive, drives.Root(drive));
  }
  ShortString<255> start;
  CurrentDir(0, start);
  char host[dos::kHostPathMax];
  if (drives.HostCurrentDir(host) == 0) Finding("ok", "started in %s (%s)", start.c_str(), host);
}

void CheckDropFile(dos::PosixPlatform& platform) {
  const char* named = platform.DropFileHostPath();
  // The name serves the messages only: ReadDropFileLines binds and opens the file by itself. A
  // file named by the board's environment goes before DORINFO1.DEF.
  const std::string name = named != nullptr ? std::string(named) : HostOf(platform, "DORINFO1.DEF");
  StepChecks checks;
  // When the open fails, Door.UserLevel keeps its starting value 0, and CheckAreas then counts the
  // areas open to level 0.
  if (!ReadDropFileLines(&checks)) {
    Finding("problem", "drop file %s: %s (the door stops with %s)", name.c_str(),
            IoErrorMeaning(checks.error), Site(checks).c_str());
    return;
  }
  // This is the mode as the file gives it. ReadDropFile would still change it: with /q mode 1
  // becomes 2, and without parameters every mode becomes 0. The null pointer stands for the modes
  // for which ShowMenu draws nothing, such as 3.
  const char* screen = Door.DisplayMode == 0   ? "the plain menu"
                       : Door.DisplayMode == 1 ? "the box menu, ANSI with /q"
                       : Door.DisplayMode == 2 ? "the ANSI menu"
                                               : nullptr;
  if (screen == nullptr) {
    Finding("warning", "drop file %s: graphics mode %d on line 10 shows no menu at all",
            name.c_str(), Door.DisplayMode);
  } else {
    Finding("ok", "drop file %s: graphics mode %d (%s), security level %d", name.c_str(),
            Door.DisplayMode, screen, Door.UserLevel);
  }
}

// A file name the door opens in an area: up to eight characters, a dot and
// an extension (GAMES.ZIP, FILES.BBS, the converted GAMES.LZH).
constexpr int kLongestFileName = 12;

// What the path itself says before any directory is looked at: a drive
// that is not mapped, a directory not written from a drive's root, a path
// too long for the door's file names. True when a problem was reported.
bool AreaPathProblem(dos::PosixPlatform& platform, int number, const AreaLine& line,
                     const ShortString<255>& path) {
  const char* dir = line.Directory.c_str();
  // The length is tested first, so a directory of one character or none counts as having no drive.
  const bool has_drive = line.Directory.length >= 2 && dir[1] == ':';
  if (has_drive) {
    const char letter = dos::UpcaseLetter(dir[0]);
    if (letter < 'A' || letter > 'Z' || !platform.drives().IsMapped(letter - 'A')) {
      Finding("problem",
              "VEDEZIDA.CTL line %d: drive %c: of %s is not mapped: set QUARLO_DRIVE_%c to the "
              "host directory of that drive in the board's environment",
              number, letter, path.c_str(), letter);
      return true;
    }
  }
  // Looks past the drive: in C:\FILES the character at index 2, in \FILES the one at index 0.
  const char first = dir[has_drive ? 2 : 0];
  if (first != '\\' && first != '/') {
    // Where the door's directory takes it: the same directory, written from
    // the drive's root.
    ShortString<255> rooted;
    // Started in C:\BBS, the line's FILES\GAMES is suggested as C:\BBS\FILES\GAMES; at a drive's
    // root the backslash is already there. A directory such as D:GAMES gets no suggestion, for
    // CurrentDir(0) tells the directory of the current drive, not of D.
    if (!has_drive) {
      CurrentDir(0, rooted);
      if (rooted.length > 0 && rooted.chars[rooted.length - 1] != '\\') rooted.Append("\\");
      rooted.Append(line.Directory.view());
    }
    Finding("problem",
            "VEDEZIDA.CTL line %d: %s is relative: search and F find it from the door's "
            "directory, but conversions run in the work directory and fail there; write it "
            "from the drive's root%s%s",
            number, path.c_str(), has_drive ? "" : ", as ", has_drive ? "" : rooted.c_str());
    return true;
  }
  if (path.length + kLongestFileName > kStreamNameMax) {
    char host[dos::kHostPathMax];
    const bool resolved = platform.HostPathOf(path.c_str(), host, sizeof host) == 0;
    Finding("problem",
            "VEDEZIDA.CTL line %d: %s is %d characters long: with a file name in it, it passes "
            "the %d characters of the door's file names, and the door never finds a file "
            "there; map a drive letter to it (QUARLO_DRIVE_F=%s) and list it as F:\\",
            number, path.c_str(), path.length, kStreamNameMax, resolved ? host : "the directory");
    return true;
  }
  return false;
}

// Goes from the outside in, from the path's spelling to the directory and then its FILES.BBS, and
// stops at the first problem, so a line of the control file gives one finding here.
void CheckAreaDirectory(dos::PosixPlatform& platform, int number, const AreaLine& line) {
  ShortString<255> path;
  AreaDirectoryPath(line, path);
  if (AreaPathProblem(platform, number, line, path)) return;
  char host[dos::kHostPathMax];
  const bool resolved = platform.HostPathOf(path.c_str(), host, sizeof host) == 0;
  // Only a path that resolved is inspected; for the others the default HostInspection decides.
  const dos::HostInspection dir = resolved ? dos::InspectHost(host) : dos::HostInspection();
  if (dir.entry == dos::HostEntry::kMissing) {
    Finding("problem", "VEDEZIDA.CTL line %d: directory %s does not exist (F on it stops the door)",
            number, path.c_str());
    return;
  }
  if (dir.entry != dos::HostEntry::kDirectory) {
    Finding("problem", "VEDEZIDA.CTL line %d: %s (%s) is no directory", number, path.c_str(), host);
    return;
  }
  if (!dir.readable) {
    Finding("problem", "VEDEZIDA.CTL line %d: directory %s (%s) cannot be read", number,
            path.c_str(), host);
    return;
  }
  ShortString<255> list = path;
  list.Append("FILES.BBS");
  const std::string list_host = HostOf(platform, list.c_str());
  const dos::HostInspection files = dos::InspectHost(list_host);
  // ListFileArea opens this file before it types it and ends the door when that fails, so a
  // directory of this name is as bad as a missing file.
  if (files.entry != dos::HostEntry::kFile || !files.readable) {
    Finding("problem", "VEDEZIDA.CTL line %d: %s %s (F on this area stops the door)", number,
            list.c_str(),
            files.entry == dos::HostEntry::kMissing ? "is missing" : "cannot be read");
    return;
  }
  // No blank follows the comma because the description brings its own: level 10 with " Games"
  // prints as "level 10, Games".
  Finding("ok", "VEDEZIDA.CTL line %d: level %d,%s (%s)", number, line.AreaLevel,
          line.Description.c_str(), host);
}

// Reads the control file through a stream of its own, leaving Door.AreaFile alone, and numbers the
// lines as ListFileArea does, counting those that are no area.
void CheckAreas(dos::PosixPlatform& platform) {
  TextStream control;
  Bind(control, AreaControlFile);
  OpenRead(control);
  if (int error = TakeIoResult(); error != 0) {
    Finding("problem", "%s in %s: %s (every search stops the door)", AreaControlFile,
            HostOf(platform, ".").c_str(), IoErrorMeaning(error));
    return;
  }
  int number = 0;
  int open_areas = 0;
  for (;;) {
    const bool at_end = AtEnd(control);
    // The result is taken before at_end is looked at, so it is cleared in every round; a read
    // error ends the loop just as the end of the file does.
    if (TakeIoResult() != 0 || at_end) break;
    ++number;
    AreaLine line;
    // Made anew for each line: an error kept from one line would make the next one look failed.
    StepChecks checks;
    const bool is_area = ReadAreaLine(control, line, &checks);
    if (checks.error != 0) {
      Finding("problem",
              "VEDEZIDA.CTL line %d: %s: the level is no number (every search "
              "reaching it stops the door with %s)",
              number, IoErrorMeaning(checks.error), Site(checks).c_str());
      // After a failure the stream stands inside the line. With "C:\FILES\GAMES ten Games" the
      // directory is already consumed, and without this skip the rest would be read as a line of
      // its own and shift the numbers that follow.
      SkipLine(control);
      TakeIoResult();
      continue;
    }
    // Must come before the general test for no area, which would give the wrong reason.
    // ReadAreaLine has already passed over the rest of the line in both cases, so neither skips
    // again.
    if (!is_area && line.DirectoryRefused) {
      Finding("problem",
              "VEDEZIDA.CTL line %d: the directory holds |, <, > or a tab, which no DOS "
              "path holds (the commands would take them for a pipe or redirection); "
              "no area",
              number);
      continue;
    }
    if (!is_area) {
      Finding("warning",
              "VEDEZIDA.CTL line %d is no area (no level after the directory); "
              "passed over",
              number);
      continue;
    }
    // Such a line is still an area, and its directory is checked below. A level of 40000 is held
    // as 32767 with the flag set, while a plain 32767 stays within reach of a caller of that
    // level.
    if (line.LevelOutOfReach) {
      Finding("warning", "VEDEZIDA.CTL line %d: level above 32767: no caller reaches %s", number,
              line.Directory.c_str());
    }
    // Counted by level alone, before the directory is looked at: an area whose directory is
    // missing counts as open too.
    if (AreaOpenTo(line, Door.UserLevel)) ++open_areas;
    CheckAreaDirectory(platform, number, line);
  }
  Close(control);
  // Clears an error of the close, so that it does not stay pending for a later step.
  TakeIoResult();
  // Counts lines, not areas: a file of blank lines only comes to the next branch.
  if (number == 0) {
    Finding("warning", "VEDEZIDA.CTL lists no area");
  } else if (open_areas == 0) {
    Finding("warning", "no area is open to the drop file's caller (level %d)", Door.UserLevel);
  } else {
    Finding("ok", "%d area%s open to the drop file's caller (level %d)", open_areas,
            open_areas == 1 ? " is" : "s are", Door.UserLevel);
  }
}

// A work directory no door holds the drive's work lock for was left by a
// door that was killed: the next conversion clears it.
void CheckWorkDirectory(dos::PosixPlatform& platform) {
  const std::string dir = HostOf(platform, "\\_$LHTMP");
  // With no directory there is nothing to tell, and no line is printed.
  if (dos::InspectHost(dir).entry == dos::HostEntry::kMissing) return;
  if (dos::LockedElsewhere(HostOf(platform, dos::kWorkLockName).c_str())) {
    Finding("ok", "\\_$LHTMP (%s) is in use by a conversion", dir.c_str());
    return;
  }
  Finding("warning",
          "\\_$LHTMP (%s) is stale: no door works in it (one was killed); the next "
          "conversion or quarlo-nightly clears it",
          dir.c_str());
}

// Root finds every file writable: say so, for the findings below only
// hold for the user the check runs as.
void CheckUser() {
  if (!dos::InspectingAsRoot()) return;
  Finding("warning",
          "run as root, whom no permission stops: run the check as the board's user "
          "(sudo -u USER quarlo --check) to see what that user meets");
}

// The door writes KILLARCS.BAT in its directory for every conversion, and
// makes the work directory \\_$LHTMP (and its lock) at the root of the
// drive it starts on.
void CheckWritable(dos::PosixPlatform& platform) {
  const std::string list = HostOf(platform, "KILLARCS.BAT");
  const dos::HostInspection file = dos::InspectHost(list);
  const std::string here = HostOf(platform, ".");
  // An absent file needs a directory that can be written, an existing one needs write permission
  // on the file itself, so the two cases ask different things.
  if (file.entry == dos::HostEntry::kMissing) {
    if (!dos::InspectHost(here).writable) {
      // The place is written out by hand: 000A is kCleanupListSegment, and a change there must be
      // carried into this message and the one below.
      Finding("problem",
              "KILLARCS.BAT cannot be made in %s by this user: every conversion stops "
              "with run-time error 005 at 000A:0010; make the door's directory writable by "
              "the board's user",
              here.c_str());
    } else {
      Finding("ok", "KILLARCS.BAT can be made in %s", here.c_str());
    }
  } else if (file.entry != dos::HostEntry::kFile || !file.writable) {
    Finding("problem",
            "KILLARCS.BAT (%s) cannot be written by this user: every conversion stops with "
            "run-time error 005 at 000A:0010; chown it to the board's user (or chmod u+w)",
            list.c_str());
  } else {
    Finding("ok", "KILLARCS.BAT (%s) can be written", list.c_str());
  }
  const char drive = static_cast<char>('A' + platform.CurrentDrive());
  // The question mark only holds the place of the letter: current drive 2 gives C:\.
  char root_dos[] = "?:\\";
  root_dos[0] = drive;
  const std::string root = HostOf(platform, root_dos);
  if (!dos::InspectHost(root).writable) {
    Finding("problem",
            "drive %c:'s root (%s) is not writable by this user: every conversion stops "
            "making its work directory \\_$LHTMP there; make it writable by the board's user",
            drive, root.c_str());
  } else {
    Finding("ok", "drive %c:'s root (%s) takes the work directory \\_$LHTMP", drive, root.c_str());
  }
}

// Where the sysop's lines go: a log file the user cannot write would send
// them to syslog, where nobody looks for them.
void CheckLog() {
  const std::string file = dos::SysopLogFile();
  if (file.empty()) {
    Finding("ok",
            "the sysop's lines go to standard error (syslog when that is the caller's line); "
            "QUARLO_LOG=FILE names a log file");
    return;
  }
  const dos::HostInspection log = dos::InspectHost(file);
  const size_t slash = file.rfind('/');
  // The directory in which a missing log would be made: "door.log" gives ".", "/door.log" gives
  // "/" (cutting before the slash would leave an empty name), and "/var/log/door.log" gives
  // "/var/log".
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : file.substr(0, slash);
  const bool writable = log.entry == dos::HostEntry::kMissing
                            ? dos::InspectHost(dir).writable
                            : log.entry == dos::HostEntry::kFile && log.writable;
  if (writable) {
    Finding("ok", "the sysop's lines go to %s (QUARLO_LOG)", file.c_str());
  } else {
    // A warning, not a problem: the lines still arrive in syslog, and the door runs on.
    Finding("warning",
            "QUARLO_LOG names %s, which this user cannot write: the sysop's lines go to "
            "syslog instead; make it writable by the board's user",
            file.c_str());
  }
}

// Each step relies on the one before: the program must exist and be executable before it is run,
// and must name itself before its report on the archivers is asked for.
void CheckInterpreter(dos::PosixPlatform& platform) {
  const std::string host = HostOf(platform, "C:\\COMMAND.COM");
  const dos::HostInspection shell = dos::InspectHost(host);
  if (shell.entry != dos::HostEntry::kFile || !shell.executable) {
    Finding("problem", "C:\\COMMAND.COM (%s) %s: run quarlo-make-board on drive C's directory",
            host.c_str(), shell.entry == dos::HostEntry::kMissing ? "is missing" : "is no program");
    return;
  }
  std::string answer;
  if (dos::RunForOutput(shell.resolved, "--version", &answer) != 0 ||
      answer.rfind("quarlo-command ", 0) != 0) {
    Finding("problem", "C:\\COMMAND.COM (%s) is no Quarlo interpreter", shell.resolved.c_str());
    return;
  }
  // Finding ends the line itself.
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  Finding("ok", "C:\\COMMAND.COM is %s (%s)", shell.resolved.c_str(), answer.c_str());
  // The interpreter says where it finds each archiver, in these same words.
  std::string programs;
  if (dos::RunForOutput(shell.resolved, "--check", &programs) != 0) {
    // Each "problem" in the report counts, wherever it stands in a line, but only when the exit
    // status is not zero. Stepping on by one keeps the search from finding the same place again.
    for (size_t at = 0; (at = programs.find("problem", at)) != std::string::npos; ++at) {
      ++g_problems;
    }
  }
  // Printed as it came, for it has its own kinds and line ends; through Finding its problems would
  // not be counted one by one.
  std::fputs(programs.c_str(), stdout);
}

}  // namespace

// StartServices comes first, as in RunDoor, and CheckDropFile must stay before CheckAreas, which
// reads the level it stores. Returns 1 when at least one problem was counted; warnings alone give
// 0.
int RunSetUpCheck(dos::PosixPlatform& platform) {
  StartServices();
  CheckUser();
  CheckDrives(platform);
  CheckDropFile(platform);
  CheckAreas(platform);
  CheckWorkDirectory(platform);
  CheckWritable(platform);
  CheckLog();
  CheckInterpreter(platform);
  std::fflush(stdout);
  if (g_problems > 0) {
    std::printf("%d problem%s would stop the door or keep callers from an area\n", g_problems,
                g_problems == 1 ? "" : "s");
  }
  return g_problems > 0 ? 1 : 0;
}
