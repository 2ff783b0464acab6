// The lines an archiver of ours prints about members: while it packs, one
// per member as it is added and the totals at the end, as DOS archivers
// showed them; and the ratio and shown name every listing uses.
//
//   Adding: LONGFI~1.TXT     12345 -> 4567      Crunched   63%
//   Total:  3 files         123456 -> 54321                56%
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

// The saving in whole percent, rounded: 100 - 100 * packed / original,
// and 0 for an empty member; 99 at most while anything is packed. Negative
// when the member grew, -999 at the least.
int RatioPercent(uint64_t original, uint64_t packed);

// A member's name as the caller is shown it: control characters, which
// would move the caller's cursor, become "?", and a name longer than 255
// bytes is cut there and ends in "...".
std::string ShownName(std::string_view name);

std::string AddedLine(std::string_view name, uint64_t original, uint64_t packed,
                      std::string_view method);
std::string TotalLine(size_t files, uint64_t original, uint64_t packed);

}  // namespace archive
