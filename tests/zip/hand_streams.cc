/*
 * Writes Shrink, Reduce and Implode streams bit by bit through a BitWriter, so the caller fixes
 * each code. Implode's trees are flat, which lets a code be computed from its symbol. Expand
 * replays the same Implode steps in memory, giving the bytes a decoder should produce.
 */
#include "hand_streams.h"

#include <cstdint>

#include "zip_builder.h"

namespace zip_test {

std::string ShrinkCodes(const std::vector<std::pair<int, int>>& codes) {
  BitWriter w;
  for (auto [code, bits] : codes) w.Bits(code, bits);
  return w.Finish();
}

std::string ReduceBytes(const std::vector<int>& bytes) {
  BitWriter w;
  for (int j = 0; j < 256; ++j) w.Bits(0, 6);
  for (int b : bytes) w.Byte(static_cast<uint8_t>(b));
  return w.Finish();
}

namespace {

// Every symbol of a tree the same length: one run byte per 16 symbols.
void FlatTree(BitWriter* w, int symbols, int length) {
  w->Byte(static_cast<uint8_t>(symbols / 16 - 1));
  for (int i = 0; i < symbols / 16; ++i) w->Byte(static_cast<uint8_t>(0xf0 | (length - 1)));
}

// With equal lengths the canonical code of symbol s is s; Implode sends
// it with every bit inverted.
void FlatCode(BitWriter* w, int symbol, int length) {
  w->Code(~symbol & ((1 << length) - 1), length);
}

}  // namespace

std::string ImplodeStream(bool big_window, bool literal_tree,
                          const std::vector<ImplodeStep>& steps) {
  BitWriter w;
  if (literal_tree) FlatTree(&w, 256, 8);
  FlatTree(&w, 64, 6);  // lengths
  FlatTree(&w, 64, 6);  // distances
  const int low_bits = big_window ? 7 : 6;
  const int min_match = literal_tree ? 3 : 2;
  for (const ImplodeStep& s : steps) {
    if (s.literal >= 0) {
      w.Bits(1, 1);
      if (literal_tree) {
        FlatCode(&w, s.literal, 8);
      } else {
        w.Byte(static_cast<uint8_t>(s.literal));
      }
      continue;
    }
    w.Bits(0, 1);
    // Distances are sent less one, low bits plain and the rest as a code. With the big window, 200
    // becomes 199: low bits 71, code 1.
    int d = s.distance - 1;
    w.Bits(d & ((1 << low_bits) - 1), low_bits);
    FlatCode(&w, d >> low_bits, 6);
    int l = s.length - min_match;
    // Code 63 announces an extra byte, even a zero one. With a literal tree, length 70 gives 67:
    // code 63, then byte 4.
    FlatCode(&w, l < 63 ? l : 63, 6);
    if (l >= 63) w.Byte(static_cast<uint8_t>(l - 63));
  }
  return w.Finish();
}

std::string Expand(const std::vector<ImplodeStep>& steps) {
  std::string out;
  for (const ImplodeStep& s : steps) {
    if (s.literal >= 0) {
      out += static_cast<char>(s.literal);
      continue;
    }
    for (int i = 0; i < s.length; ++i) {
      // Copying byte by byte lets a match overlap its own output; positions before the start read
      // as zero.
      long from = static_cast<long>(out.size()) - s.distance;
      out += from < 0 ? '\0' : out[from];
    }
  }
  return out;
}

}  // namespace zip_test
