/*
 * Chooses the file name a member is written under, from the names reserved for members, the names
 * this run wrote and what lies in the directory. NameFor only chooses: the caller must call
 * Written once the file exists, or the next member of that name gets it too.
 */
#include "zip/programs/extraction_names.h"

#include "archive/dos_names.h"
#include "dos/host_files.h"

namespace zip {

namespace {

// No host file system takes a longer name, so no file can hold one.
constexpr size_t kLongestHostName = 255;

}  // namespace

void ExtractionNames::Reserve(const std::string& name) {
  if (!name.empty() && name.size() <= kLongestHostName) reserved_.insert(name);
}

void ExtractionNames::Written(const std::string& name) { written_.insert(name); }

bool ExtractionNames::Free(const std::string& name) const {
  if (reserved_.count(name) != 0 || written_.count(name) != 0) return false;
  dos::HostFileInfo info;
  return dos::Host().StatLink(name, &info) != 0;
}

std::string ExtractionNames::NameFor(const std::string& name) {
  if (written_.count(name) == 0) return name;
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  // A reference into the map, so each number tried is remembered: after README~2 the next clash
  // starts at 3.
  unsigned& number = last_number_[name];
  for (;;) {
    std::string candidate = archive::NumberedName(base, extension, ++number);
    if (Free(candidate)) return candidate;
  }
}

}  // namespace zip
