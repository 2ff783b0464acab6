#include "shell/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include "shell/command_line.h"

namespace shell {

namespace {

bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::vector<std::string> SearchDirectories(std::string_view self, const char* path) {
  std::vector<std::string> directories;
  size_t slash = self.rfind('/');
  if (slash != std::string_view::npos) {
    std::string beside(self.substr(0, slash));
    directories.push_back(beside + "/libexec");
    directories.push_back(beside + "/../libexec/quarlo");
  }
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && entry[0] == '/') directories.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return directories;
}

bool FindProgram(std::string_view command_word, const std::vector<std::string>& directories,
                 std::string* host_path) {
  if (command_word.empty() || command_word.find_first_of("/\\:") != std::string_view::npos ||
      command_word == "." || command_word == "..") {
    return false;
  }
  std::string upper = UpperAscii(command_word);
  if (upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM"))) {
    command_word.remove_suffix(4);
  }
  std::string names[2] = {std::string(command_word), LowerAscii(command_word)};
  for (const std::string& directory : directories) {
    for (int i = 0; i < 2; ++i) {
      if (i == 1 && names[1] == names[0]) break;
      std::string candidate = directory + "/" + names[i];
      if (IsProgram(candidate)) {
        *host_path = candidate;
        return true;
      }
    }
  }
  return false;
}

}  // namespace shell
