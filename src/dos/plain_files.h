// The plain files of a host directory, as an archiver takes them: regular
// files only (no directories, symbolic links, devices or FIFOs), in the
// byte order of their names, so that a run is the same every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct PlainFile {
  std::string name;          // as the host holds it
  uint64_t size = 0;
  int64_t modified = 0;      // seconds since 1970, UTC
  uint64_t device = 0;       // with inode: which file it is, whatever its name
  uint64_t inode = 0;
};

// The identity of the file at `host_path` (following links), for telling
// whether a listed file is that one. False when there is none.
bool IdentifyFile(const std::string& host_path, uint64_t* device, uint64_t* inode);

// Lists `host_dir`. False with *error (an errno) when it cannot be read.
bool ListPlainFiles(const std::string& host_dir, std::vector<PlainFile>* files, int* error);

}  // namespace dos
