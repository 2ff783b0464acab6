#include "nightly/nightly.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "dos/file_lock.h"
#include "dos/host_files.h"
#include "dos/made_record.h"
#include "dos/program_start.h"
#include "dos/work_directory.h"

namespace nightly {

namespace {

constexpr char kCleanupList[] = "KILLARCS.BAT";
constexpr char kWorkDir[] = "\\_$LHTMP";
constexpr char kEndOfFileMark = 0x1A;

void Log(const std::string& dir, const std::string& what) {
  std::printf("quarlo-nightly: %s: %s\n", dir.c_str(), what.c_str());
  std::fflush(stdout);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Upcased(std::string_view text) {
  std::string result;
  for (char c : text) result += dos::UpcaseLetter(c);
  return result;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words(1);
  for (char c : line) {
    if (IsBlank(c)) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The lines of the list up to its end-of-file mark, without line ends.
std::vector<std::string> Lines(std::string_view text) {
  const size_t mark = text.find(kEndOfFileMark);
  if (mark != std::string_view::npos) text = text.substr(0, mark);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text = text.substr(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  return lines;
}

bool ReadWhole(int fd, std::string* text) {
  char buffer[65536];
  size_t got = 0;
  for (;;) {
    if (dos::Host().Read(fd, buffer, sizeof buffer, &got) != 0) return false;
    if (got == 0) return true;
    text->append(buffer, got);
  }
}

struct Made {
  bool recorded = false;
  int64_t size = 0;
  int64_t modified = 0;
  std::string line;
  // A killed door's note of what the file was before its work: any other
  // file is that door's work.
  bool noted = false;
  bool existed = false;
  int64_t size_before = 0;
  int64_t modified_before = 0;
};

// The records of what the doors made, by upper-cased path; the last wins.
// `older` gets how many lines at the top of the list are older than any
// record: all of them when there is no record file yet.
std::map<std::string, Made> ReadRecords(const std::string& path, int* older) {
  std::map<std::string, Made> records;
  int fd = -1;
  std::string text;
  dos::HostFileInfo info;
  *older = 0;
  if (const int opened = dos::Host().OpenToRead(path, &fd, &info); opened != 0) {
    if (opened == ENOENT) *older = std::numeric_limits<int>::max();
    return records;
  }
  ReadWhole(fd, &text);
  dos::Host().Close(fd);
  const std::vector<std::string> lines = Lines(text);
  if (!lines.empty()) dos::ParseOlderLines(lines.front(), older);
  for (const std::string& line : lines) {
    int64_t size = 0;
    int64_t modified = 0;
    std::string_view name;
    bool existed = false;
    if (dos::ParseMadeRecord(line, &size, &modified, &name)) {
      Made& made = records[Upcased(name)];
      made.recorded = true;
      made.size = size;
      made.modified = modified;
      made.line = line;
    } else if (dos::ParsePendingRecord(line, &existed, &size, &modified, &name)) {
      Made& made = records[Upcased(name)];
      made.noted = true;
      made.existed = existed;
      made.size_before = size;
      made.modified_before = modified;
    }
  }
  return records;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  int fd = -1;
  if (dos::Host().OpenToWrite(path, dos::WriteMode::kTruncate, 0666, &fd) != 0) return false;
  const bool written = text.empty() || dos::Host().Write(fd, text.data(), text.size()) == 0;
  return dos::Host().Close(fd) == 0 && written;
}

// A work directory met while the event holds the work lock is no door's.
void RemoveStaleWorkDirectory(const std::string& dir, const dos::DriveMap& drives) {
  char host[dos::kHostPathMax];
  dos::HostFileInfo info;
  if (drives.Resolve(kWorkDir, host) != 0 || dos::Host().StatLink(host, &info) != 0) return;
  if (!info.directory()) {
    Log(dir, std::string(host) + " is no directory: the doors cannot convert (remove it)");
    return;
  }
  const int error = dos::EmptyHostDirectory(host, true);
  Log(dir, error == 0 ? std::string("removed the stale work directory ") + host
                      : std::string("could not remove the stale work directory ") + host + ": " +
                            std::strerror(error));
}

// What one list's lines did; returns false when a line could not be carried
// out (it stays for the next night). The first `older` lines are older than
// any record: the file such a line names is deleted as the DEL of the doors
// that wrote it did, unless a record names it. `kept_older` counts those
// that stay.
bool CarryOut(const std::string& dir, const dos::DriveMap& drives,
              const std::vector<std::string>& lines, const std::map<std::string, Made>& made,
              int older, std::string* kept_lines, std::string* kept_records, int* kept_older) {
  bool all_done = true;
  std::set<std::string> handled;  // host paths a line named
  *kept_older = 0;
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const bool older_than_records = index < static_cast<size_t>(older);
    // Kept lines keep their order, so the older ones stay at the top.
    const auto keep = [&] {
      *kept_lines += line + "\r\n";
      if (older_than_records) ++*kept_older;
    };
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    std::string command = Upcased(words[0]);
    if (!command.empty() && command[0] == '@') command.erase(0, 1);
    if (command == "REM") continue;
    if ((command != "DEL" && command != "ERASE") || words.size() != 2 ||
        words[1].find_first_of("*?") != std::string::npos) {
      Log(dir, "not a line the door writes, left in the list: " + line);
      keep();
      continue;
    }
    const std::string& name = words[1];
    char host[dos::kHostPathMax];
    const int resolved = drives.Resolve(name.c_str(), host);
    if (resolved == dos::kInvalidDrive) {
      Log(dir, "cannot delete " + name + ": drive " + name.substr(0, 2) +
                   " is not mapped here (give the event QUARLO_DRIVE_" +
                   static_cast<char>(dos::UpcaseLetter(name[0])) +
                   " as the doors have it); kept for the next night");
      keep();
      all_done = false;
      continue;
    }
    // DOS names know no case: a line naming games.arc after one naming
    // GAMES.ARC names the same file, found or already deleted.
    if (!handled.insert(Upcased(host)).second) {
      Log(dir, name + " was listed again: deleted once");
      continue;
    }
    dos::HostFileInfo info;
    if (resolved != 0 || dos::Host().StatLink(host, &info) != 0) {
      Log(dir, name + " was already gone");
      continue;
    }
    const auto record = made.find(Upcased(name));
    const bool deleted_as_before = older_than_records && record == made.end();
    const int64_t modified = info.modified.seconds * 1000000000 + info.modified.nanoseconds;
    const int64_t size = static_cast<int64_t>(info.size);
    const bool as_recorded =
        record != made.end() &&
        ((record->second.recorded && record->second.size == size &&
          record->second.modified == modified) ||
         (record->second.noted && !(record->second.existed && record->second.size_before == size &&
                                    record->second.modified_before == modified)));
    if (!info.regular() || !(deleted_as_before || as_recorded)) {
      Log(dir, name + " (" + host +
                   ") is not the file the door made (replaced or changed since): left in the "
                   "area");
      continue;
    }
    if (const int removed = dos::Host().Remove(host); removed != 0) {
      Log(dir, "could not delete " + name + " (" + host + "): " + std::strerror(removed) +
                   "; kept for the next night");
      keep();
      if (!deleted_as_before) {
        char kept[600];
        const int length =
            dos::FormatMadeRecord(size, modified, name, kept, static_cast<int>(sizeof kept));
        *kept_records += std::string(kept, static_cast<size_t>(length)) + "\r\n";
      }
      all_done = false;
      continue;
    }
    Log(dir, "deleted " + name);
  }
  return all_done;
}

int CleanDirectory(const std::string& dir) {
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
  // The work lock first, as a door takes it before its line: a conversion
  // holds it from its line to its file, so that no line is read for work
  // that has not run, and none for a file half made.
  char work_lock_host[dos::kHostPathMax];
  int work_lock = -1;
  if (drives.Resolve(dos::kWorkLockName, work_lock_host) == 0 &&
      dos::LockHostFile(work_lock_host, &work_lock) != 0) {
    work_lock = -1;  // a read-only root: no door can convert there either
  }
  if (work_lock >= 0) RemoveStaleWorkDirectory(dir, drives);
  char list_host[dos::kHostPathMax];
  char records_host[dos::kHostPathMax];
  int list = -1;
  int status = 0;
  if (drives.Resolve(kCleanupList, list_host) != 0 ||
      drives.Resolve(dos::kMadeRecordName, records_host) != 0 ||
      dos::LockHostFile(list_host, &list) != 0) {
    Log(dir, std::string("cannot lock ") + kCleanupList);
    status = 1;
  } else {
    std::string text;
    if (!ReadWhole(list, &text)) {
      Log(dir, std::string("cannot read ") + kCleanupList);
      status = 1;
    } else {
      const std::vector<std::string> lines = Lines(text);
      std::string kept_lines;
      std::string kept_records;
      int older = 0;
      int kept_older = 0;
      const std::map<std::string, Made> made = ReadRecords(records_host, &older);
      if (lines.empty()) {
        Log(dir, "nothing to delete");
      } else if (!CarryOut(dir, drives, lines, made, older, &kept_lines, &kept_records,
                           &kept_older)) {
        status = 1;
      }
      char first[32];
      const int length = dos::FormatOlderLines(kept_older, first, static_cast<int>(sizeof first));
      kept_records.insert(0, std::string(first, static_cast<size_t>(length)) + "\r\n");
      // Rewritten under the lock: a door's next line goes after the kept ones.
      if (!WriteWhole(list_host, kept_lines) || !WriteWhole(records_host, kept_records)) {
        Log(dir, std::string("cannot rewrite ") + kCleanupList);
        status = 1;
      }
    }
    host.Close(list);
  }
  if (work_lock >= 0) host.Close(work_lock);
  return status;
}

}  // namespace

int RunNightlyEvent(const std::vector<std::string>& directories) {
  std::vector<std::string> dirs = directories;
  if (dirs.empty()) {
    std::string current;
    if (dos::Host().CurrentDirectory(&current) != 0) return 1;
    dirs.push_back(current);
  }
  int status = 0;
  std::string start;
  dos::Host().CurrentDirectory(&start);
  for (const std::string& dir : dirs) {
    // Relative names are taken from where the event was started.
    std::string path = !dir.empty() && dir[0] == '/' ? dir : start + "/" + dir;
    if (CleanDirectory(path) != 0) status = 1;
  }
  return status;
}

}  // namespace nightly
