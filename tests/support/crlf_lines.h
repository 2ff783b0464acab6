// A program's output cut at its line ends (CR LF for the caller's). A last
// line without one is kept as it stands; an output that ends in a line end
// gives no empty line after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlo_test {

inline std::vector<std::string> SplitLines(const std::string& text, std::string_view end = "\r\n") {
  std::vector<std::string> lines;
  size_t start = 0, at;
  while ((at = text.find(end, start)) != std::string::npos) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

inline std::vector<std::string> CrLfLines(const std::string& text) { return SplitLines(text); }

}  // namespace quarlo_test
