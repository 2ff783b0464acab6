#include "areas/area_line.h"

#include "door/check_sites.h"
#include "services/io_errors.h"

namespace {

// Blanks as the level reader passes over them: every byte up to the space.
bool IsBlank(int c) { return c >= 0 && c <= ' '; }

bool IsBlank(const ShortString<255>& text) {
  for (char c : text.view()) {
    if (!IsBlank(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

// Passes over the blanks that follow on this line; true when the line (or
// the file) ends before anything else.
bool OnlyBlanksToLineEnd(TextStream& stream, StepChecks* checks) {
  for (;;) {
    int c = PeekChar(stream);
    if (StepFailed(checks, kAreaLineSegment, 0x0070)) return true;
    if (c < 0 || c == '\r' || c == '\n') return true;
    if (!IsBlank(c)) return false;
    ReadChar(stream);
  }
}

}  // namespace

bool ReadAreaLine(TextStream& stream, AreaLine& line, StepChecks* checks) {
  line.Directory.Clear();
  line.AreaLevel = 0;
  line.LevelOutOfReach = false;
  line.DirectoryRefused = false;
  line.Description.Clear();

  // The directory runs to the first space, which is consumed. Tabs and other
  // control characters belong to it; characters past the 255th are dropped.
  const FieldEnd end = ReadField(stream, ' ', line.Directory);
  if (StepFailed(checks, kAreaLineSegment, 0x0010)) return false;
  if (end == FieldEnd::kLine) {
    // Without a space there is no level to read; reading on would take the
    // next line's directory for this line's level.
    SkipLine(stream);
    if (StepFailed(checks, kAreaLineSegment, 0x0020)) return false;
    return false;
  }

  if (line.Directory.view().find_first_of("|<>\t") != std::string_view::npos) {
    line.DirectoryRefused = true;
    SkipLine(stream);
    if (StepFailed(checks, kAreaLineSegment, 0x0090)) return false;
    return false;
  }

  if (IsBlank(line.Directory) && OnlyBlanksToLineEnd(stream, checks)) {
    if (checks != nullptr && checks->error != 0) return false;
    // A line of blanks names no directory and holds no level: read on, it
    // would become an area at the drive's root or take the next line's
    // directory for its level.
    SkipLine(stream);
    if (StepFailed(checks, kAreaLineSegment, 0x0080)) return false;
    return false;
  }

  int32_t level = ReadNumber(stream);
  if (StepFailed(checks, kAreaLineSegment, 0x0040)) return false;
  if (level > INT16_MAX) {
    // Cutting it to 16 bits could open the area to callers below it.
    line.LevelOutOfReach = true;
    line.AreaLevel = INT16_MAX;
  } else if (level < INT16_MIN) {
    line.AreaLevel = INT16_MIN;  // every caller is above it either way
  } else {
    line.AreaLevel = static_cast<int16_t>(level);
  }

  ReadText(stream, line.Description, 128);
  if (StepFailed(checks, kAreaLineSegment, 0x0050)) return false;
  SkipLine(stream);
  if (StepFailed(checks, kAreaLineSegment, 0x0060)) return false;
  return true;
}

bool AreaOpenTo(const AreaLine& line, int16_t user_level) {
  return !line.LevelOutOfReach && user_level >= line.AreaLevel;
}

void AreaDirectoryPath(const AreaLine& line, ShortString<255>& path) {
  path = line.Directory;
  if (path.empty() || path.chars[path.length - 1] != '\\') path.Append('\\');
}
