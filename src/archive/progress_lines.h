// The lines an archiver of ours prints while it packs: one per member as
// it is added, and the totals at the end, as DOS archivers showed them.
//
//   Adding: LONGFI~1.TXT     12345 -> 4567      Crunched   63%
//   Total:  3 files         123456 -> 54321                56%
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

// The saving in whole percent: 0 for an empty file, 99 at most while
// anything is left, negative when the member grew.
int SavedPercent(uint64_t original, uint64_t packed);

std::string AddedLine(std::string_view name, uint64_t original, uint64_t packed,
                      std::string_view method);
std::string TotalLine(size_t files, uint64_t original, uint64_t packed);

}  // namespace archive
