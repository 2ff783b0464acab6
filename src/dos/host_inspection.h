// What the sysop's set-up check asks of the host about the files a board
// names: what kind of entry a path is and what this process may do with it,
// and the words a program of ours answers with.
#pragma once

#include <string>

namespace dos {

enum class HostEntry { kMissing, kDirectory, kFile, kOther };

struct HostInspection {
  HostEntry entry = HostEntry::kMissing;
  bool readable = false;    // a directory: its names can be listed
  bool executable = false;  // a file that can be run
  bool writable = false;    // a file: can be written; a directory: can take new names
  std::string resolved;     // the path with every link followed ("" when missing)
};

// Access is asked for the real user (access(2)), as the board's user meets
// it when the check runs as that user.
HostInspection InspectHost(const std::string& host_path);

// True when the check runs as root, whom no permission stops: what it finds
// writable says nothing of the board's user.
bool InspectingAsRoot();

// Runs the host file `program` with `argument` and waits; its standard
// output (up to 64 KiB) in *output. Returns its exit status, or -1 when it
// could not be run or did not end normally.
int RunForOutput(const std::string& program, const std::string& argument, std::string* output);

}  // namespace dos
