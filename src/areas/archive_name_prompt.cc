/*
 * Asks again until an entry passes the character check, then stores the part before the full stop
 * in Door.ArchiveName. Each round checks I/O after every step under its own number.
 */
#include "areas/archive_name_prompt.h"

#include "door/check_sites.h"
#include "door/door_state.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

// The body is a view into the entry, valid only while the entry's characters are; it is left
// untouched on refusal.
bool AcceptArchiveEntry(std::string_view entry, std::string_view* body) {
  if (entry.empty()) return false;
  // Without a full stop, find returns npos and the whole entry is kept; "GAMES.ZI" gives "GAMES".
  std::string_view kept = entry.substr(0, entry.find('.'));
  for (char c : kept) {
    if (!IsNameCharacter(c)) return false;
  }
  *body = kept;
  return true;
}

void PromptArchiveName() {
  for (;;) {
    WriteText(StandardOutput, "          Enter the filename (No Extension) > ");
    EndStatement(StandardOutput);
    CheckIo(kArchiveNameSegment, 0x0010);
    ReadText(StandardInput, Door.ArchiveName, 8);
    SkipLine(StandardInput);
    CheckIo(kArchiveNameSegment, 0x0020);
    std::string_view body;
    // The end of input counts only after a refusal, so a good name on the last line is still
    // taken.
    bool accepted = AcceptArchiveEntry(Door.ArchiveName.view(), &body);
    // With the caller's input ended the prompt would only come back.
    if (!accepted && InputEnded(StandardInput)) StopDoor(0);
    WriteLineEnd(StandardOutput);
    CheckIo(kArchiveNameSegment, 0x0030);
    if (accepted) {
      Door.ArchiveName.Set(body);
      return;
    }
    WriteText(StandardOutput, "Not a valid filename");
    WriteLineEnd(StandardOutput);
    CheckIo(kArchiveNameSegment, 0x0040);
  }
}
