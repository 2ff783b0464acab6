#include "dos/line_ends.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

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

// Convert, each way this processor has, against Feed: texts from short to a
// few vector widths long, thick with CRs and LFs, cut at every place in the
// short ones, so that a bare LF falls at each place within a 32-byte step,
// two or more share one, and one comes just after a cut. With an end mark
// (Ctrl-Z, put into some texts at any place), each way and Feed itself give
// the bytes before it and nothing after it.
TEST(CrLfFilterTest, ConvertGivesFeedsBytesInOnePieceAndEndsAtTheEndMark) {
  constexpr char kMark = 0x1A;
  std::mt19937 random(7);
  std::vector<std::string> texts = {"\n",
                                    "\r",
                                    "\r\n",
                                    "\x1a",
                                    "\n\x1a\n",
                                    std::string(200, '\n'),
                                    std::string(200, '\r') + "\n"};
  for (size_t size : {1, 31, 32, 33, 63, 64, 65, 95, 96, 97, 130, 300, 1000}) {
    for (int round = 0; round < 20; ++round) {
      std::string text(size, 'x');
      // From LFs alone to lines of a few dozen bytes, in Unix or DOS form.
      const int line = 1 + round * 4;
      for (char& c : text) {
        const unsigned pick = random() % line;
        c = pick == 0 ? '\n' : pick == 1 && round % 2 == 1 ? '\r' : "ab\xe9"[random() % 3];
      }
      if (round % 3 == 0) text[random() % size] = kMark;
      texts.push_back(text);
    }
  }
  enum class Way { kFeed, kPortable, kVector };
  for (Way way : {Way::kFeed, Way::kPortable, Way::kVector}) {
    if (way == Way::kVector && !CrLfFilter::Has(CrLfFilter::Way::kVector)) {
      std::printf("the vector way is not on this processor: not tested\n");
      continue;
    }
    for (bool marked : {false, true}) {
      for (const std::string& text : texts) {
        CrLfFilter whole;
        const std::string expected =
            Filtered(whole, marked ? text.substr(0, text.find(kMark)) : text);
        std::vector<size_t> cuts = {0, text.size()};
        if (text.size() <= 130) {
          for (size_t cut = 1; cut < text.size(); ++cut) cuts.push_back(cut);
        }
        for (size_t cut : cuts) {
          CrLfFilter filter = marked ? CrLfFilter(kMark) : CrLfFilter();
          std::string out;
          for (std::string_view part :
               {std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)}) {
            if (way == Way::kFeed) {
              out += Filtered(filter, part);
              continue;
            }
            std::vector<char> scratch(CrLfFilter::ScratchSize(part.size()));
            const std::string_view piece = filter.Convert(
                part, scratch.data(),
                way == Way::kVector ? CrLfFilter::Way::kVector : CrLfFilter::Way::kPortable);
            // Nothing to change: not copied.
            if (piece == part.substr(0, piece.size())) {
              EXPECT_EQ(piece.data(), part.data());
            }
            out.append(piece);
          }
          ASSERT_EQ(expected, out) << "way " << static_cast<int>(way) << (marked ? ", marked" : "")
                                   << ", " << text.size() << " bytes cut at " << cut;
          EXPECT_EQ(marked && text.find(kMark) != std::string::npos, filter.ended());
        }
      }
    }
  }
}

}  // namespace
}  // namespace dos
