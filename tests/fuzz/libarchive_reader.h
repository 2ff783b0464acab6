// Reading an archive in memory with libarchive, a reader we did not write.
// Kept in a file of its own: libarchive's `struct archive` and our
// namespace archive cannot be seen in one translation unit.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quarlo_fuzz {

// Each member's name and bytes; false when libarchive finds the archive
// damaged (the reason in *problem).
bool ReadLzhWithLibarchive(const std::string& bytes,
                           std::vector<std::pair<std::string, std::string>>* members,
                           std::string* problem);

}  // namespace quarlo_fuzz
