#include "lzh/programs/member_names.h"

#include <map>
#include <set>

#include "archive/dos_names.h"

namespace lzh {

void MakeNamesUnique(std::vector<std::string>* names) {
  std::set<std::string> taken(names->begin(), names->end());
  std::set<std::string> seen;
  // The last number given to each name, so that many equal names (which
  // host names differing only in characters DOS refuses all make) cost one
  // try each, not one for every earlier number.
  std::map<std::string, int> numbered;
  for (std::string& name : *names) {
    bool device = archive::IsDosDevice(name);
    if (!device && seen.insert(name).second) continue;
    // A device's name takes its number before the first dot, where DOS
    // looks for one; a repeated name before its extension.
    size_t split = device ? name.find('.') : name.rfind('.');
    std::string base = split == std::string::npos ? name : name.substr(0, split);
    std::string extension = split == std::string::npos ? "" : name.substr(split);
    int& number = numbered.emplace(name, device ? 0 : 1).first->second;
    for (;;) {
      std::string candidate = base + "~" + std::to_string(++number) + extension;
      if (taken.insert(candidate).second) {
        name = candidate;
        seen.insert(candidate);
        break;
      }
    }
  }
}

std::vector<std::string> StoredNames(const std::vector<std::string>& host_names) {
  std::vector<std::string> names;
  for (const std::string& name : host_names) names.push_back(archive::DosCharacters(name));
  MakeNamesUnique(&names);
  return names;
}

}  // namespace lzh
