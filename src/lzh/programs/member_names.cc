#include "lzh/programs/member_names.h"

#include <set>

namespace lzh {

void MakeNamesUnique(std::vector<std::string>* names) {
  std::set<std::string> taken(names->begin(), names->end());
  std::set<std::string> seen;
  for (std::string& name : *names) {
    if (seen.insert(name).second) continue;
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
      std::string candidate = base + "~" + std::to_string(n) + extension;
      if (taken.insert(candidate).second) {
        name = candidate;
        seen.insert(candidate);
        break;
      }
    }
  }
}

}  // namespace lzh
