/*
 * Tells a file that a conversion made from one that was already there, by comparing size and time
 * stamps and keeping a text record of them. The caller stamps the target before the work and
 * compares after it; a changed target gets a record line, appended under the cleanup list's lock.
 * A later conversion to the same name reads the record back to decide whether the file may be
 * replaced. Writing and lookup share one stream, bound anew each time, and clear their own I/O
 * errors.
 */
#include "actions/made_files.h"

#include "actions/cleanup_list.h"
#include "actions/found_archive.h"
#include "dos/ascii_case.h"
#include "dos/dos_error.h"
#include "dos/made_record.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

TextStream Records;

// A record line: two numbers of up to 19 digits, two blanks and the path.
constexpr int kLongestRecord = 19 + 1 + 19 + 1 + 255 + 4;

void TargetPath(std::string_view extension, ShortString<255>& path) {
  ArchiveBase(path);
  path.Append(extension);
}

}  // namespace

FileStamp StampTarget(std::string_view extension) {
  ShortString<255> path;
  TargetPath(extension, path);
  FileStamp stamp;
  if (dos::CurrentPlatform().StampFile(path.c_str(), &stamp) != 0) {
    // Unreadable counts as there, and as no file of the door's.
    stamp = FileStamp();
    stamp.exists = true;
    stamp.size = -1;
  }
  return stamp;
}

bool MadeTarget(std::string_view extension, const FileStamp& before, FileStamp* now) {
  *now = StampTarget(extension);
  // The size test drops the -1 that StampTarget sets for an unreadable target.
  return now->exists && now->size >= 0 && !(*now == before);
}

void RecordMadeFile(std::string_view extension, const FileStamp& stamp) {
  ShortString<255> path;
  TargetPath(extension, path);
  char line[kLongestRecord];
  const int length = dos::FormatMadeRecord(stamp.size, stamp.modified, path.view(), line,
                                           static_cast<int>(sizeof line));
  if (length == 0) return;
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;
  // Must come before the open: once the fallback below had created the file, the count of older
  // lines would no longer be written.
  MakeMadeRecordIfMissing();
  Bind(Records, dos::kMadeRecordName);
  OpenAppend(Records);
  if (TakeIoResult() != 0) {
    OpenWrite(Records);
  }
  if (TakeIoResult() == 0) {
    int32_t line_start = -1;
    // Where the new line will begin, so a failed write can be cut back to it; -1 means unknown and
    // nothing is cut.
    if (os.Seek(Records.Handle, 0, dos::SeekFrom::kEnd, &line_start) != 0) line_start = -1;
    WriteText(Records, std::string_view(line, static_cast<size_t>(length)));
    WriteLineEnd(Records);
    if (PendingError != 0) TakeBackPartLine(Records, dos::kMadeRecordName, line_start);
    if (Records.Mode == StreamMode::kOutput) Close(Records);
    // Closing can fail as well, so the error is looked at again.
    if (PendingError != 0) TakeBackPartLine(Records, dos::kMadeRecordName, line_start);
    TakeIoResult();
  }
  if (lock >= 0) os.Close(lock);
}

void MakeMadeRecordIfMissing() {
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle file = -1;
  const int opened = os.Open(dos::kMadeRecordName, dos::Access::kRead, &file);
  if (opened == 0) os.Close(file);
  // Only a missing record is created, since creating over an existing one would lose its lines.
  if (opened != dos::kFileNotFound) return;
  dos::ListLineCounter lines;
  const int listed = os.Open("KILLARCS.BAT", dos::Access::kRead, &file);
  if (listed == 0) {
    uint8_t chunk[512];
    int got = 0;
    int read = 0;
    while ((read = os.Read(file, chunk, static_cast<int>(sizeof chunk), &got)) == 0 && got > 0) {
      lines.Feed(chunk, got);
    }
    os.Close(file);
    // A count from a partly read list would be too low.
    if (read != 0) return;
  } else if (listed != dos::kFileNotFound) {
    return;
  }
  char first[32];
  // Two of the 32 bytes stay free for the line end.
  int length = dos::FormatOlderLines(lines.Count(), first, static_cast<int>(sizeof first) - 2);
  if (length == 0 || os.Create(dos::kMadeRecordName, &file) != 0) return;
  first[length++] = '\r';
  first[length++] = '\n';
  int written = 0;
  // A first line cut short would count fewer lines: the file is then left
  // empty (no older lines), as a full disk leaves no better choice.
  if (os.Write(file, reinterpret_cast<const uint8_t*>(first), length, &written) != 0 ||
      written != length) {
    int32_t at = 0;
    if (os.Seek(file, 0, dos::SeekFrom::kStart, &at) == 0) os.Truncate(file);
  }
  os.Close(file);
}

bool IsRecordedAsMade(std::string_view extension) {
  ShortString<255> path;
  TargetPath(extension, path);
  const FileStamp now = StampTarget(extension);
  if (!now.exists || now.size < 0) return false;
  Bind(Records, dos::kMadeRecordName);
  OpenRead(Records);
  if (TakeIoResult() != 0) return false;
  bool matches = false;
  char line[kLongestRecord + 1];
  while (!AtEnd(Records) && PendingError == 0) {
    const int length = ReadTextInto(Records, line, kLongestRecord + 1);
    SkipLine(Records);
    int64_t size = 0;
    int64_t modified = 0;
    std::string_view name;
    if (!dos::ParseMadeRecord(std::string_view(line, static_cast<size_t>(length)), &size, &modified,
                              &name) ||
        !dos::SameIgnoringCase(name, path.view())) {
      continue;
    }
    // The last record of the name is the file made last.
    matches = size == now.size && modified == now.modified;
  }
  // After a read error a later record may have gone unseen, so even a match found is dropped.
  if (TakeIoResult() != 0) matches = false;
  Close(Records);
  TakeIoResult();
  return matches;
}
