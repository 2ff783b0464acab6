// The paused display: text goes to the caller a screenful at a time, as
// MORE and PKUNZIP -cm show it.
//
// A page is 24 screen rows. After a full page, and only when more text
// follows, the pager writes "-- More --" and waits for any key of the
// caller's, read from the caller's own input (never the text being paged).
// A break at the prompt (Ctrl-C on a terminal) shows as ^C, ends the row
// and ends the display. Rows are
// counted as an 80-column terminal shows them: a longer line takes more
// than one, a tab moves to the next multiple of 8, ANSI colour and cursor
// sequences take no room (a sequence ends at a line end or after
// kMaxSequenceBytes, whether or not its final byte came). Once the caller's input has ended there
// is no one to wait for, and the rest goes out without pauses.
//
// On the caller's line, a control string or sequence the text left open
// is ended (ESC "\") before the prompt, which it would swallow otherwise;
// Finish does the same after the text, and resets a colour it left set.
#pragma once

#include <string_view>

#include "dos/caller_output.h"
#include "dos/console_input.h"
#include "dos/sequence_follower.h"

namespace dos {

class Pager {
 public:
  static constexpr int kPageRows = 24;
  static constexpr int kColumns = 80;
  static constexpr char kPrompt[] = "-- More --";

  // With no caller's input to wait on (`keys` null), nothing pauses. Both
  // must outlive the pager.
  Pager(CallerOutput* out, ConsoleInput* keys)
      : out_(out), keys_(keys), pausing_(keys != nullptr) {}

  // Pages these bytes of text; they go out unchanged, with pauses between
  // them. A page may end anywhere in a piece or across two of them.
  void Feed(std::string_view text);
  // After the last text: the caller's terminal as the text found it, as far
  // as sequences and colours go. Elsewhere nothing is added.
  void Finish();

 private:
  enum class Escape { kNone, kStart, kSequence };
  // The longest control sequence counted as one (colours with 24-bit
  // values take some 20 bytes): text that opens a sequence and never ends
  // it must not hide the rest of the display from the row count.
  static constexpr int kMaxSequenceBytes = 24;

  // Asks for the caller's key, then clears the prompt's row.
  void Pause();
  // True when the byte would go to the start of the next row.
  bool WrapsBefore(unsigned char c) const;
  // Counts the room one byte takes on the screen.
  void Advance(unsigned char c);
  // Writes a piece of the text.
  void Send(std::string_view text);

  CallerOutput* out_;
  ConsoleInput* keys_;
  bool pausing_;
  bool broken_ = false;  // a break at the prompt: nothing more is shown
  int rows_ = 0;
  int column_ = 0;
  Escape escape_ = Escape::kNone;
  int sequence_bytes_ = 0;  // after "ESC ["
  // What the caller's terminal makes of the text, as opposed to the row
  // count's view above, which ends a sequence early on purpose.
  SequenceFollower terminal_;
};

}  // namespace dos
