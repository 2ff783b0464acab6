// A program's output for the caller cut at its CR LF line ends. A last line
// without one is kept as it stands; an output that ends in CR LF gives no
// empty line after it.
#pragma once

#include <string>
#include <vector>

namespace quarlo_test {

inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, at;
  while ((at = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace quarlo_test
