/*
 * Keeps the include rules of the source tree in one table and checks a file's text against them.
 * CheckFile places the file with FloorOf, then takes its include lines in turn: names in angle
 * brackets are tested against the POSIX list, quoted ones are placed with FloorOf and judged by
 * MayInclude. FloorOf also consults the table, to tell a nested floor from an ordinary subfolder.
 * No file is opened here; the caller supplies path and text.
 */
#include "floors.h"

#include <algorithm>
#include <map>
#include <set>

namespace layering {
namespace {

// Each row must be complete, because MayInclude looks only one step deep: "screens" names "dos"
// itself although "services" already may use it.
const std::map<std::string, std::set<std::string>>& Floors() {
  // Each floor with the floors below it that it may use. A format sees the
  // kit and the DOS layer, never another format (the self-extractor may
  // read ZIPs), and only a format's programs see the frame of an archiver
  // program; the door's rooms see what the door shares and the services.
  static const std::map<std::string, std::set<std::string>> floors = {
      {"dos", {}},
      {"services", {"dos"}},
      {"door-shared", {"services", "dos"}},
      {"screens", {"door-shared", "services", "dos"}},
      {"areas", {"door-shared", "services", "dos"}},
      {"actions", {"door-shared", "services", "dos"}},
      {"door", {"door-shared", "screens", "areas", "actions", "services", "dos"}},
      {"shell", {"dos"}},
      {"nightly", {"dos"}},
      {"archive", {"dos"}},
      {"archive/programs", {"archive", "dos"}},
      {"zip", {"archive", "dos"}},
      {"zip/programs", {"zip", "archive/programs", "archive", "dos"}},
      {"arc", {"archive", "dos"}},
      {"arc/programs", {"arc", "archive/programs", "archive", "dos"}},
      {"lzh", {"archive", "dos"}},
      {"lzh/programs", {"lzh", "archive/programs", "archive", "dos"}},
      {"sfx", {"zip", "archive", "dos"}},
      {"sfx/programs", {"sfx", "zip", "archive/programs", "archive", "dos"}},
  };
  return floors;
}

// Headers only the POSIX platform may include.
bool IsPosixHeader(std::string_view header) {
  static const std::set<std::string_view> posix = {
      "unistd.h", "fcntl.h", "dirent.h", "signal.h",  "csignal", "poll.h",    "termios.h",
      "pwd.h",    "spawn.h", "glob.h",   "fnmatch.h", "sched.h", "pthread.h",
  };
  return posix.count(header) > 0 || header.substr(0, 4) == "sys/";
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  // Only the end is stripped of "\r", which handles CRLF files. For a line of "\r" alone, e is
  // npos and e - b + 1 wraps to 0, giving an empty view.
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string FloorOf(std::string_view path) {
  if (path == "door/door_state.h" || path == "door/check_sites.h" || path == "door/door_state.cc") {
    return "door-shared";
  }
  size_t slash = path.find('/');
  // A bare file name has no floor; the empty result matches no row, so MayInclude refuses it.
  if (slash == std::string_view::npos) return "";
  std::string top(path.substr(0, slash));
  size_t second = path.find('/', slash + 1);
  if (second != std::string_view::npos) {
    std::string sub(path.substr(0, second));
    // A second folder counts only if it has a row; otherwise the file belongs to its top folder,
    // which is returned without a check against the table.
    if (Floors().count(sub) > 0) return sub;
  }
  return top;
}

bool MayInclude(const std::string& from, const std::string& to) {
  // A floor's own name is not in its row, so this test has to come first.
  if (from == to) return true;
  if (from == "programs") return Floors().count(to) > 0;  // the mains sit over everything
  auto it = Floors().find(from);
  return it != Floors().end() && it->second.count(to) > 0;
}

std::vector<Violation> CheckFile(const std::string& path, std::string_view text) {
  std::vector<Violation> found;
  const std::string from = FloorOf(path);
  if (from != "programs" && Floors().count(from) == 0) {
    found.push_back(
        {"src/" + path + ":1", "is on no floor the layering table knows: add its folder"});
    return found;
  }
  int line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline leaves an empty view, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (line.substr(0, 1) != "#") continue;
    // Trimming again after the # accepts "#  include" as well.
    line = Trim(line.substr(1));
    if (line.substr(0, 7) != "include") continue;
    line = Trim(line.substr(7));
    if (line.size() < 2) continue;
    // An include through a macro starts with neither mark and is skipped.
    char close = line[0] == '<' ? '>' : line[0] == '"' ? '"' : 0;
    if (close == 0) continue;
    size_t stop = line.find(close, 1);
    if (stop == std::string_view::npos) continue;
    std::string header(line.substr(1, stop - 1));
    std::string where = "src/" + path + ":" + std::to_string(line_number);
    if (close == '>') {
      if (from != "dos" && IsPosixHeader(header)) {
        found.push_back({where, "includes the POSIX header <" + header + ">; only src/dos may"});
      }
      continue;
    }
    // Quoted names are read as paths below src/, so "floors.h" without its folder is reported even
    // when the header lies beside the file.
    std::string to = FloorOf(header);
    if (!MayInclude(from, to)) {
      found.push_back({where, "includes \"" + header + "\": " + from + " may not use " +
                                  (to.empty() ? std::string("a header outside the floors") : to)});
    }
  }
  return found;
}

}  // namespace layering
