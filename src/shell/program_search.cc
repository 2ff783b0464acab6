/*
 * Builds the list of host directories that may supply external commands, and looks command words
 * up in it. SearchDirectories turns each candidate path into its link-free form, drops it when it
 * lies in a mapped drive and keeps only the first of duplicates. FindProgram takes its list as
 * given and makes no drive check of its own, so the list should come from SearchDirectories.
 */
#include "shell/program_search.h"

#include "dos/ascii_case.h"
#include "dos/drive_map.h"
#include "dos/host_files.h"

namespace shell {

namespace {

// The directory free of links and relative parts; false when it is none.
bool RealDirectory(const std::string& directory, std::string* real) {
  return dos::Host().RealDirectory(directory, real) == 0;
}

// `real` is a directory free of links, as drive roots are.
bool InsideADrive(const std::string& real, const dos::DriveMap& drives) {
  for (int d = 0; d < dos::kDriveCount; ++d) {
    if (!drives.IsMapped(d)) continue;
    std::string_view root = drives.Root(d);
    // The character after the root must be a slash: with root "/srv/c", "/srv/c/up" is inside but
    // "/srv/cd" is not. A root of "/" needs its own test, because in "/usr" the character at index
    // 1 is 'u'.
    if (root == "/" || real == root ||
        (real.size() > root.size() && real.starts_with(root) && real[root.size()] == '/')) {
      return true;
    }
  }
  return false;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

ProgramDirectories SearchDirectories(std::string_view self, const std::vector<std::string>& known,
                                     const char* path, const dos::DriveMap& drives) {
  ProgramDirectories result;
  // Answers whether the directory is usable, not whether it was new: one already listed still
  // gives true, so that a second path to our programs counts as found. Comparing real paths makes
  // two spellings of one directory equal.
  auto add = [&](const std::string& directory) {
    std::string real;
    if (!RealDirectory(directory, &real) || InsideADrive(real, drives)) return false;
    for (const std::string& present : result.directories) {
      if (present == real) return true;
    }
    result.directories.push_back(real);
    return true;
  };
  size_t slash = self.rfind('/');
  if (slash != std::string_view::npos) {
    std::string beside(self.substr(0, slash));
    // A copy inside a drive would take whatever lies beside it on the board.
    std::string real_beside;
    // The check inside add() is not enough here: from a drive root "/srv/c" the second path below
    // leads to "/srv/libexec/quarlo", which is outside the drive.
    if (RealDirectory(beside, &real_beside) && !InsideADrive(real_beside, drives)) {
      for (const char* ours : {"/libexec", "/../libexec/quarlo"}) {
        if (add(beside + ours)) result.ours_found = true;
      }
    }
  }
  for (const std::string& directory : known) {
    if (add(directory)) result.ours_found = true;
  }
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && entry[0] == '/') add(std::string(entry));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return result;
}

std::vector<std::string> KnownProgramDirectories() {
  return {QUARLO_INSTALLED_LIBEXEC, QUARLO_BUILT_LIBEXEC};
}

std::string ProgramsNotFoundMessage(std::string_view self, const std::vector<std::string>& known) {
  std::string message = "quarlo-command: cannot find the archiver programs: none lies beside ";
  message += self.empty() ? std::string_view("this interpreter") : self;
  message += " outside the mapped drives";
  for (const std::string& directory : known) message += ", nor in " + directory;
  message +=
      "; install quarlo (make install), or make COMMAND.COM a link to the installed "
      "quarlo-command\n";
  return message;
}

bool FindProgram(std::string_view command_word, const std::vector<std::string>& directories,
                 std::string* host_path) {
  if (command_word.empty() || command_word.find_first_of("/\\:") != std::string_view::npos ||
      command_word == "." || command_word == "..") {
    return false;
  }
  // The upper-case copy serves only to test the suffix; the word keeps its own case. "PkZip.exe"
  // becomes "PkZip", while a bare ".EXE" is too short to be cut.
  std::string upper = dos::Upcase(command_word);
  if (upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM"))) {
    command_word.remove_suffix(4);
  }
  std::string names[2] = {std::string(command_word), LowerAscii(command_word)};
  // Directory order outranks spelling: a lower-case match in an earlier directory wins over an
  // exact match in a later one. *host_path is written only on success.
  for (const std::string& directory : directories) {
    for (int i = 0; i < 2; ++i) {
      if (i == 1 && names[1] == names[0]) break;
      std::string candidate = directory + "/" + names[i];
      if (dos::Host().IsProgram(candidate)) {
        *host_path = candidate;
        return true;
      }
    }
  }
  return false;
}

std::string SelfExecutable() { return dos::Host().SelfExecutable(); }

}  // namespace shell
