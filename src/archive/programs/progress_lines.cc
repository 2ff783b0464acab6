#include "archive/programs/progress_lines.h"

#include <cinttypes>
#include <cstdio>

namespace archive {

std::string ShownName(std::string_view name) {
  // A name may be 65,535 bytes long: minutes at a modem's speed for one
  // line.
  constexpr size_t kLongestShown = 255;
  constexpr std::string_view kCut = "...";
  std::string shown(name.substr(0, kLongestShown));
  if (name.size() > kLongestShown) shown += kCut;
  for (char& c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return shown;
}

int RatioPercent(uint64_t original, uint64_t packed) {
  if (original == 0) return 0;
  // Rounded to the nearest percent, half away from zero.
  long double saved = 100.0L *
                      (static_cast<long double>(original) - static_cast<long double>(packed)) /
                      static_cast<long double>(original);
  // A member that grew 21 million times would pass an int; the column
  // has room for four digits and the sign.
  constexpr long double kMostGrowth = -999;
  if (saved < kMostGrowth) saved = kMostGrowth;
  int percent = static_cast<int>(saved < 0 ? saved - 0.5L : saved + 0.5L);
  return percent == 100 && packed > 0 ? 99 : percent;
}

std::string AddedLine(std::string_view name, uint64_t original, uint64_t packed,
                      std::string_view method) {
  char line[256];
  std::string method_text(method);
  snprintf(line, sizeof line, "Adding: %-12s %10" PRIu64 " -> %-10" PRIu64 " %-9s %4d%%",
           ShownName(name).c_str(), original, packed, method_text.c_str(),
           RatioPercent(original, packed));
  return line;
}

std::string TotalLine(size_t files, uint64_t original, uint64_t packed) {
  char count[32], line[256];
  snprintf(count, sizeof count, "%zu file%s", files, files == 1 ? "" : "s");
  snprintf(line, sizeof line, "Total:  %-12s %10" PRIu64 " -> %-10" PRIu64 " %-9s %4d%%", count,
           original, packed, "", RatioPercent(original, packed));
  return line;
}

}  // namespace archive
