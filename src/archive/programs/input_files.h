// The files an archiver of ours packs: every plain file of the current
// directory (no directories, no links), each with the name it gets in the
// archive and its DOS date and time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/dos_time.h"

namespace archive {

struct InputFile {
  std::string host_name;    // in the current directory
  std::string stored_name;  // as the archive holds it
  uint64_t size = 0;
  DosStamp stamp;
};

// How a format names its members: the stored name of each host name of
// one directory, in the same order (archive::AssignShortNames gives the
// unique 8.3 names every writer of ours stores).
using NameRule = std::vector<std::string> (*)(const std::vector<std::string>& host_names);

// Lists the current directory, leaving out the file at `host_archive`
// itself when it is there (an archive is never packed into itself).
// False with a sentence in *problem when the directory cannot be read.
bool CollectInputFiles(const std::string& host_archive, NameRule names,
                       std::vector<InputFile>* files, std::string* problem);

}  // namespace archive
