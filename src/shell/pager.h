// The pager behind MORE: copies text to the caller a screenful at a time.
//
// A page is 24 screen rows. After a full page, and only when more text
// follows, the pager writes "-- More --" and waits for the caller's Enter,
// read from the caller's own input (not the text being paged). Rows are
// counted as an 80-column terminal shows them: a longer line takes more
// than one, a tab moves to the next multiple of 8, ANSI colour and cursor
// sequences take no room. Once the caller's input has ended there is no one
// to wait for, and the rest is copied without pauses.
#pragma once

#include <string_view>

#include "dos/console_input.h"
#include "shell/output.h"

namespace shell {

class Pager {
 public:
  static constexpr int kPageRows = 24;
  static constexpr int kColumns = 80;

  // With no caller's input to wait on (`keys` null), nothing pauses.
  Pager(Output* out, dos::ConsoleInput* keys) : out_(out), keys_(keys), pausing_(keys != nullptr) {}

  // Pages these bytes of text; they go out unchanged.
  void Feed(std::string_view text);

 private:
  enum class Escape { kNone, kStart, kSequence };

  // Asks for the caller's Enter, then clears the prompt's line.
  void Pause();
  // True when the byte would go to the start of the next row.
  bool WrapsBefore(unsigned char c) const;
  // Counts the room one byte takes on the screen.
  void Advance(unsigned char c);

  Output* out_;
  dos::ConsoleInput* keys_;
  bool pausing_;
  int rows_ = 0;
  int column_ = 0;
  Escape escape_ = Escape::kNone;
};

}  // namespace shell
