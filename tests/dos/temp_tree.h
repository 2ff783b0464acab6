// A scratch directory tree for the platform tests, removed afterwards.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace dos_test {

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/quarlo-dos-XXXXXX";
    // mkdtemp writes the final name into the pattern, so it must be a writable array.
    const char* made = mkdtemp(pattern);
    // Resolving links makes these paths equal to what getcwd reports. If no directory was made,
    // the root stays empty.
    root_ = made != nullptr ? std::filesystem::canonical(made).string() : std::string();
  }
  ~TempTree() {
    std::error_code ignored;
    // The form with an error code is used because a destructor must not throw.
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  // Two copies would share one directory, and the first destroyed would delete it under the other.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  void Dir(const std::string& rel) const { std::filesystem::create_directories(Path(rel)); }
  void File(const std::string& rel, const std::string& bytes = "") const {
    // Creates no parent directories; without one the write fails silently.
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
  void Link(const std::string& rel, const std::string& target) const {
    std::filesystem::create_symlink(target, Path(rel));
  }
  void Executable(const std::string& rel, const std::string& script) const {
    File(rel, script);
    chmod(Path(rel).c_str(), 0755);
  }
  // Follows links, so a link whose target is missing counts as absent.
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

 private:
  std::string root_;
};

// Removes every QUARLO_DRIVE_* variable, so that a test sets exactly its own.
inline void ClearDriveVariables() {
  for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("QUARLO_DRIVE_") + c).c_str());
}

}  // namespace dos_test
