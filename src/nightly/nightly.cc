/*
 * Runs the clean-up batch file of each given directory and empties it afterwards. CleanDirectory
 * enters the directory, takes the work lock and the list's lock, and reads which names the list
 * deletes. If there are some, it lets a command interpreter run the list and judges the outcome by
 * which files are still there. The locks it got are held until the list has been emptied. A
 * problem in one directory makes the final status 1, but the others are still done.
 */
#include "nightly/nightly.h"

#include <cstdio>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/drive_map.h"
#include "dos/file_lock.h"
#include "dos/host_files.h"
#include "dos/host_inspection.h"
#include "dos/program_start.h"

namespace nightly {

namespace {

constexpr char kCleanupList[] = "KILLARCS.BAT";
constexpr char kEndOfFileMark = 0x1A;

void Log(const std::string& dir, const std::string& what) {
  std::printf("quarlo-nightly: %s: %s\n", dir.c_str(), what.c_str());
  std::fflush(stdout);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The names the list's DEL (or ERASE) lines delete, in order.
std::vector<std::string> DeletedNames(std::string_view text) {
  // Text from the first 0x1A on is dropped, as DOS takes that byte for the end of a text file.
  const size_t mark = text.find(kEndOfFileMark);
  if (mark != std::string_view::npos) text = text.substr(0, mark);
  std::vector<std::string> names;
  while (!text.empty()) {
    // A CR LF pair ends two lines here; the empty second one has no words and is skipped below.
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The last entry is the word being built. The line "@del A.ARC " with its trailing blank
    // leaves "@del", "A.ARC" and an empty entry, which is dropped; the command then becomes DEL
    // and A.ARC is the name taken.
    std::vector<std::string> words(1);
    for (char c : line) {
      if (IsBlank(c)) {
        if (!words.back().empty()) words.emplace_back();
      } else {
        words.back() += c;
      }
    }
    if (words.back().empty()) words.pop_back();
    if (words.size() < 2) continue;
    std::string command;
    for (char c : words[0]) command += dos::UpcaseLetter(c);
    if (!command.empty() && command[0] == '@') command.erase(0, 1);
    if (command == "DEL" || command == "ERASE") names.push_back(words[1]);
  }
  return names;
}

// A name that does not resolve counts as absent, and so does one whose host file cannot be looked
// at.
bool Exists(const dos::DriveMap& drives, const std::string& dos_name) {
  char host[dos::kHostPathMax];
  if (drives.Resolve(dos_name.c_str(), host) != 0) return false;
  dos::HostFileInfo info;
  return dos::Host().StatLink(host, &info) == 0;
}

int CleanDirectory(const std::string& dir, const std::string& fallback_interpreter) {
  dos::HostFiles& host = dos::Host();
  if (host.ChangeDirectory(dir) != 0) {
    Log(dir, "cannot enter the directory");
    return 1;
  }
  dos::DriveMap drives;
  std::string error;
  if (!dos::StartDriveMap(&drives, &error)) {
    Log(dir, error);
    return 1;
  }
  // The work lock first: a conversion holds it while its file is being made.
  char work_lock_host[dos::kHostPathMax];
  int work_lock = -1;
  if (drives.Resolve(dos::kWorkLockName, work_lock_host) == 0 &&
      dos::LockHostFile(work_lock_host, &work_lock) != 0) {
    work_lock = -1;  // a read-only root: no door can convert there either
  }
  char list_host[dos::kHostPathMax];
  int list = -1;
  int status = 0;
  if (drives.Resolve(kCleanupList, list_host) != 0 || dos::LockHostFile(list_host, &list) != 0) {
    Log(dir, std::string("cannot lock ") + kCleanupList);
    status = 1;
  } else {
    std::string text;
    char buffer[16384];
    size_t got = 0;
    while (host.Read(list, buffer, sizeof buffer, &got) == 0 && got > 0) text.append(buffer, got);
    const std::vector<std::string> names = DeletedNames(text);
    if (names.empty()) {
      Log(dir, "nothing to delete");
    } else {
      std::vector<bool> existed;
      // Looked up before the list runs, so that a file missing from the start is not reported as
      // deleted.
      for (const std::string& name : names) existed.push_back(Exists(drives, name));
      char interpreter[dos::kHostPathMax];
      std::string program = fallback_interpreter;
      // The fallback stays in use unless C:\COMMAND.COM resolves to a program on the host.
      if (drives.Resolve("C:\\COMMAND.COM", interpreter) == 0 && host.IsProgram(interpreter)) {
        program = interpreter;
      }
      std::string said;
      // What the call returns is not used: the files themselves show whether each delete worked.
      dos::RunForOutput(program, std::string(" /C ") + kCleanupList, &said);
      std::fputs(said.c_str(), stdout);
      for (size_t i = 0; i < names.size(); ++i) {
        const bool gone = !Exists(drives, names[i]);
        if (!existed[i]) {
          Log(dir, names[i] + " was already gone");
        } else if (gone) {
          Log(dir, "deleted " + names[i]);
        } else {
          Log(dir, "could not delete " + names[i]);
          status = 1;
        }
      }
    }
    // Emptied under the lock: a door's next line starts the new list.
    if (host.Truncate(list, 0) != 0) {
      Log(dir, std::string("cannot empty ") + kCleanupList);
      status = 1;
    }
    host.Close(list);
  }
  if (work_lock >= 0) host.Close(work_lock);
  return status;
}

}  // namespace

int RunNightlyEvent(const std::vector<std::string>& directories,
                    const std::string& fallback_interpreter) {
  std::vector<std::string> dirs = directories;
  if (dirs.empty()) {
    std::string current;
    if (dos::Host().CurrentDirectory(&current) != 0) return 1;
    dirs.push_back(current);
  }
  int status = 0;
  std::string start;
  // Read once before the loop, because CleanDirectory changes the process's current directory.
  // Started in /srv, the names a and b give /srv/a and /srv/b; taken as they stand, b would be
  // looked for inside a.
  dos::Host().CurrentDirectory(&start);
  for (const std::string& dir : dirs) {
    // Relative names are taken from where the event was started.
    std::string path = !dir.empty() && dir[0] == '/' ? dir : start + "/" + dir;
    if (CleanDirectory(path, fallback_interpreter) != 0) status = 1;
  }
  return status;
}

}  // namespace nightly
