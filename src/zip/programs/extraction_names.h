// The file names one extraction gives its members. Member paths are
// dropped and UTF-8 names lose the characters code page 437 lacks, so two
// members can come to one name (DOCS/README and SRC/README, or two Cyrillic
// names that both become "????1.txt"); the second must not replace what
// the first wrote, or the conversion that runs PKUNZIP packs one member
// fewer. It gets a numbered name instead, numbered as the writers number
// 8.3 names (README~1). A file that was in the directory before the run is
// no member's: it is replaced or kept as -o says.
#pragma once

#include <map>
#include <set>
#include <string>

namespace zip {

class ExtractionNames {
 public:
  // A name a member of the archive holds as it stands: no numbered name
  // takes it from that member.
  void Reserve(const std::string& name);
  // The name to write a member of extraction name `name` under: `name`
  // itself unless this run wrote a file of that name already, else the
  // first numbered form that no member holds, this run has not written
  // and no file in the current directory has.
  std::string NameFor(const std::string& name);
  // This run wrote a file of `name`.
  void Written(const std::string& name);

 private:
  bool Free(const std::string& name) const;

  std::set<std::string> reserved_;
  std::set<std::string> written_;
  // The last number given to each name, so that many members of one name
  // are numbered without trying every number again.
  std::map<std::string, unsigned> last_number_;
};

}  // namespace zip
