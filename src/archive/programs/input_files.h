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

enum class StoredNames {
  kShortNames,     // unique upper-case 8.3 names (ARC, PAK)
  kDosCharacters,  // the name as it is, characters DOS refuses made "_"
};

// Lists the current directory, leaving out the file at `host_archive`
// itself when it is there (an archive is never packed into itself).
// False with a sentence in *problem when the directory cannot be read.
bool CollectInputFiles(const std::string& host_archive, StoredNames names,
                       std::vector<InputFile>* files, std::string* problem);

}  // namespace archive
