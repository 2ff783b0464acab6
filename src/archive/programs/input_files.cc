/*
 * Builds the packing list: directory names are sorted, each is checked without following links,
 * and the archive itself is skipped. The name rule then runs once over all kept names, because a
 * rule that makes names unique must see the whole set. With such a rule, the sorting also settles
 * which file gets which number.
 */
#include "archive/programs/input_files.h"

#include <algorithm>

#include "dos/host_files.h"

namespace archive {

bool CollectInputFiles(const std::string& host_archive, NameRule names,
                       std::vector<InputFile>* files, std::string* problem) {
  dos::HostFiles& host = dos::Host();
  files->clear();
  int dir = -1;
  std::vector<std::string> listed;
  int error = host.OpenDirectory(".", &dir);
  if (error == 0) {
    error = host.ListDirectory(dir, &listed);
  }
  if (error != 0) {
    // The listing can fail after the open succeeded, and the directory must then be closed.
    if (dir >= 0) host.Close(dir);
    *problem = "cannot read the current directory (" + dos::HostErrorText(error) + ")";
    return false;
  }
  // The same run gives the same archive: names in byte order.
  std::sort(listed.begin(), listed.end());
  dos::HostFileInfo archive_info;
  bool archive_exists = host.Stat(host_archive, &archive_info) == 0;
  std::vector<std::string> host_names;
  for (const std::string& name : listed) {
    dos::HostFileInfo info;
    // Not following links: a link is no plain file of this directory.
    if (host.StatLinkIn(dir, name, &info) != 0 || !info.regular()) continue;
    if (archive_exists && info.SameFileAs(archive_info)) continue;
    InputFile input;
    input.host_name = name;
    input.size = info.size;
    input.stamp = DosStampOf(info.modified.seconds);
    files->push_back(std::move(input));
    host_names.push_back(name);
  }
  host.Close(dir);
  // The rule must return one name for each one given, in order, as the loop indexes both lists
  // alike.
  std::vector<std::string> stored = names(host_names);
  for (size_t i = 0; i < files->size(); ++i) (*files)[i].stored_name = std::move(stored[i]);
  return true;
}

}  // namespace archive
