// Compressed streams made by hand, for the method edges that real archives
// may not reach: the decoder tests check them, and the fuzz targets start
// from them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zip_test {

// Shrink: each code with its width in bits.
std::string ShrinkCodes(const std::vector<std::pair<int, int>>& codes);

// Reduce, stage one with every follower set empty: each byte is 8 plain bits.
std::string ReduceBytes(const std::vector<int>& bytes);

// Implode with flat trees (every symbol of a tree the same length).
struct ImplodeStep {
  int literal = -1;  // or a match:
  int distance = 0;
  int length = 0;
};
std::string ImplodeStream(bool big_window, bool literal_tree,
                          const std::vector<ImplodeStep>& steps);
// What the steps decode to.
std::string Expand(const std::vector<ImplodeStep>& steps);

}  // namespace zip_test
