// The paused display of PKUNZIP -cm: text goes to the caller a screenful
// at a time. A page is 24 screen rows; after a full page, and only when
// more text follows, "-- More --" is shown and the caller's Enter awaited,
// read from the caller's own input. Rows are counted as an 80-column
// terminal shows them: a longer line takes more than one, a tab moves to
// the next multiple of 8, ANSI colour and cursor sequences take no room.
// Once the caller's input has ended there is no one to wait for, and the
// rest goes out without pauses.
#pragma once

#include <string_view>

#include "dos/console_input.h"
#include "zip/caller_output.h"

namespace zip {

class Pager {
 public:
  static constexpr int kPageRows = 24;
  static constexpr int kColumns = 80;

  Pager(CallerOutput* out, dos::ConsoleInput* keys) : out_(out), keys_(keys) {}

  // Shows these bytes; they go out unchanged, with pauses between them.
  void Feed(std::string_view text);

 private:
  enum class Escape { kNone, kStart, kSequence };

  void Pause();
  bool WrapsBefore(unsigned char c) const;
  void Advance(unsigned char c);

  CallerOutput* out_;
  dos::ConsoleInput* keys_;
  int rows_ = 0;
  int column_ = 0;
  bool pausing_ = true;
  Escape escape_ = Escape::kNone;
};

}  // namespace zip
