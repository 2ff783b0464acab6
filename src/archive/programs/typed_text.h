// Members typed to the caller (PKUNZIP -c and -cm): a sink that sends a
// member's bytes on with every bare LF turned into CR LF, so that Unix text
// does not stair-step on the caller's screen, and every other byte as it
// is. Through a Pager when the display pauses. The text goes a block at a
// time, as TYPE sends a file: converted whole (dos::CrLfFilter::Convert),
// followed and written with one call each.
//
// The text may open a control sequence or string and never end it (an
// OSC title left open swallows everything after it), or leave a colour set
// (black on black hides what follows). On the caller's line what comes
// after the text is ours, not the member's: the next member starts with any
// open sequence ended, and our own lines, like whatever follows Finish,
// also with a colour left set reset. Into a file or a pipe (a command's
// redirection) the text goes as it is, with nothing added.
#pragma once

#include <memory>
#include <string_view>

#include "archive/sink.h"
#include "dos/caller_output.h"
#include "dos/line_ends.h"
#include "dos/pager.h"
#include "dos/sequence_follower.h"

namespace archive {

class TypedText : public Sink {
 public:
  // `pager` may be null for the continuous display. `on_callers_line`:
  // whether `out` is the caller's line (CallerOutput::ToCallerLine), where
  // what the text left open is ended.
  TypedText(dos::CallerOutput* out, dos::Pager* pager, bool on_callers_line)
      : out_(out), pager_(pager), on_callers_line_(on_callers_line) {}

  // A new member: an LF at its start is bare whatever ended the last one.
  void StartMember();
  bool Write(const uint8_t* data, size_t n) override;
  // A line of our own (a message), after Finish, begun on a fresh row when
  // the typed text left the cursor inside a line.
  void Message(std::string_view text);
  // After the last member: the terminal as the text found it, as far as
  // sequences and colours go.
  void Finish();

 private:
  void Emit(std::string_view bytes);

  dos::CallerOutput* out_;
  dos::Pager* pager_;
  bool on_callers_line_;
  // Decoders hand on at most this much at a time; a longer piece is cut.
  static constexpr size_t kBlock = 64 * 1024;

  dos::CrLfFilter line_ends_;
  // Room for a block with every byte given a CR; made at the first write.
  std::unique_ptr<char[]> converted_;
  bool at_line_start_ = true;
  // Where the terminal's parser stands after the bytes typed so far.
  dos::SequenceFollower terminal_;
};

}  // namespace archive
