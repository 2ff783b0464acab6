// Members typed to the caller (PKUNZIP -c and -cm): a sink that sends a
// member's bytes on with every bare LF turned into CR LF, so that Unix text
// does not stair-step on the caller's screen, and every other byte as it
// is. Through a Pager when the display pauses.
#pragma once

#include <string_view>

#include "archive/sink.h"
#include "dos/caller_output.h"
#include "dos/line_ends.h"
#include "dos/pager.h"

namespace archive {

class TypedText : public Sink {
 public:
  // `pager` may be null for the continuous display.
  TypedText(dos::CallerOutput* out, dos::Pager* pager) : out_(out), pager_(pager) {}

  // A new member: an LF at its start is bare whatever ended the last one.
  void StartMember() { line_ends_.Reset(); }
  bool Write(const uint8_t* data, size_t n) override;
  // A line of our own (a message), begun on a fresh row when the typed text
  // left the cursor inside a line.
  void Message(std::string_view text);

 private:
  void Emit(std::string_view bytes);

  dos::CallerOutput* out_;
  dos::Pager* pager_;
  dos::CrLfFilter line_ends_;
  bool at_line_start_ = true;
};

}  // namespace archive
