// The names LHARC gives its members: each file's name in DOS form, made
// unique within the archive where the DOS form of two host names is one
// (readme.txt and README.TXT beside each other on a Linux host).
#pragma once

#include <string>
#include <vector>

namespace lzh {

// Leaves the first of equal names alone and numbers the later ones before
// their extension: README.TXT, README~2.TXT, README~3.TXT. A DOS device's
// name is numbered from 1 (CON~1, NUL~1.TXT), so that the member is a
// file on DOS.
void MakeNamesUnique(std::vector<std::string>* names);

// The stored name of each host name: its DOS characters, made unique.
std::vector<std::string> StoredNames(const std::vector<std::string>& host_names);

}  // namespace lzh
