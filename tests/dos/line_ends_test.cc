#include "dos/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

std::string Filtered(CrLfFilter& filter, std::string_view bytes) {
  std::string out;
  filter.Feed(bytes, [&](std::string_view piece) { out.append(piece); });
  return out;
}

// Each text given whole, and cut in two at every place: a CR at the end of
// one piece still covers an LF at the start of the next.
TEST(CrLfFilterTest, BareLineFeedsGetTheirCarriageReturnsWhereverTheTextIsCut) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"\r\n", "\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"\n\n\r\n\r\r\n\n", "\r\n\r\n\r\n\r\r\n\r\n"},
      {"x\ry", "x\ry"},
      {"line one\nline two\r\nthree", "line one\r\nline two\r\nthree"},
  };
  for (const Case& c : cases) {
    CrLfFilter whole;
    EXPECT_EQ(c.out, Filtered(whole, c.in)) << c.in;
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      CrLfFilter filter;
      std::string out = Filtered(filter, std::string_view(c.in).substr(0, cut));
      out += Filtered(filter, std::string_view(c.in).substr(cut));
      EXPECT_EQ(c.out, out) << c.in << " cut at " << cut;
    }
  }
}

TEST(CrLfFilterTest, ANewTextForgetsTheLastOnesCarriageReturn) {
  CrLfFilter filter;
  EXPECT_EQ("a\r", Filtered(filter, "a\r"));
  EXPECT_EQ("\n", Filtered(filter, "\n"));
  EXPECT_EQ("b\r", Filtered(filter, "b\r"));
  filter.Reset();
  EXPECT_EQ("\r\n", Filtered(filter, "\n"));
  EXPECT_EQ("c\r", Filtered(filter, "c\r"));
  EXPECT_EQ("", Filtered(filter, ""));  // an empty piece changes nothing
  EXPECT_EQ("\n", Filtered(filter, "\n"));
}

}  // namespace
}  // namespace dos
