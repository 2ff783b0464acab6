// Where a terminal's parser stands after some text: inside a control
// sequence or string, or not, and whether a colour is left set.
//
// Text that others wrote (an uploader's FILES.BBS description, a member
// typed from an archive) may open a sequence or string and never end it:
// an OSC title left open swallows everything after it, the program's own
// lines and the door's menu alike; a colour left set (black on black)
// hides them. A program that shows such text follows it here and, before
// bytes of its own, sends what ends the open state, and only that: after
// text that leaves nothing open it sends nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace dos {

class SequenceFollower {
 public:
  // Follows the bytes as the terminal reads them, across calls.
  void Follow(std::string_view bytes);

  // The bytes that end an open sequence or string (ESC "\"), or nothing;
  // the state is then as after them.
  std::string_view EndOpenSequence();
  // The same and, when a colour is left set, the reset (ESC [0m) after:
  // the terminal as the text found it, as far as sequences and colours go.
  std::string_view Restore();

 private:
  enum class Escape { kNone, kStart, kIntermediate, kSequence, kString, kStringEscape };

  void FollowInEscape(unsigned char c);

  Escape escape_ = Escape::kNone;
  // Only an OSC ends at BEL; the other strings wait for ESC "\".
  bool bel_ends_string_ = false;
  // The last parameter of the sequence being read is empty or zeros so
  // far: an "m" then resets the colours.
  bool last_parameter_resets_ = true;
  bool colour_set_ = false;
};

}  // namespace dos
