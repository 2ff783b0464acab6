/*
 * Lists the plain files of the current directory for packing, taking host name, size and DOS stamp
 * first and stored names last, since short names can only be made unique over the whole set.
 */
#include "archive/input_files.h"

#include <cstring>

#include "archive/dos_names.h"
#include "dos/plain_files.h"

namespace archive {

bool CollectInputFiles(const std::string& host_archive, StoredNames names,
                       std::vector<InputFile>* files, std::string* problem) {
  std::vector<dos::PlainFile> listed;
  int error = 0;
  if (!dos::ListPlainFiles(".", &listed, &error)) {
    *problem = std::string("cannot read the current directory (") + strerror(error) + ")";
    return false;
  }
  // Matching device and inode instead of the name also leaves out a hard link to the archive.
  uint64_t device = 0, inode = 0;
  bool archive_exists = dos::IdentifyFile(host_archive, &device, &inode);
  files->clear();
  std::vector<std::string> host_names;
  for (const dos::PlainFile& file : listed) {
    if (archive_exists && file.device == device && file.inode == inode) continue;
    InputFile input;
    input.host_name = file.name;
    input.size = file.size;
    input.stamp = DosStampOf(file.modified);
    files->push_back(std::move(input));
    host_names.push_back(file.name);
  }
  if (names == StoredNames::kShortNames) {
    std::vector<std::string> short_names = AssignShortNames(host_names);
    // host_names was filled in step with *files, so one index serves both.
    for (size_t i = 0; i < files->size(); ++i) (*files)[i].stored_name = short_names[i];
  } else {
    for (InputFile& file : *files) file.stored_name = DosCharacters(file.host_name);
  }
  return true;
}

}  // namespace archive
