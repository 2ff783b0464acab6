/*
 * Formats the listing as text rows and writes them to the caller. WriteListing takes entries one
 * by one from a DirectoryReader, prints each through ListingLine and adds up the sizes for the
 * totals row. Headings, members and totals all go through Columns, which keeps them aligned. A
 * problem in the directory is told only after the totals, and the archive comment, made fit to
 * show, comes last.
 */
#include "zip/programs/listing.h"

#include <cinttypes>
#include <cstdio>

#include "zip/methods.h"

namespace zip {

namespace {

// Every line of the listing has these columns: length, method, size,
// ratio, date, time, CRC-32, name. The totals leave method, date, time and
// CRC blank.
constexpr char kColumns[] = "%8s  %-8s  %8s  %5s  %-8s  %-5s  %-8s  %s";

std::string Columns(const char* length, const char* method, const char* size, const char* ratio,
                    const char* date, const char* time, const char* crc, const char* name) {
  char line[512];
  snprintf(line, sizeof line, kColumns, length, method, size, ratio, date, time, crc, name);
  return line;
}

}  // namespace

namespace {

constexpr char kColourReset[] = "\x1b[0m";
// Longer parameter lists are no colour a terminal knows.
constexpr size_t kMaxColourParameters = 24;

// The length of the colour sequence at `at`, or 0 when none starts there.
size_t ColourSequenceAt(const std::string& text, size_t at) {
  if (at + 2 >= text.size() || text[at] != '\x1b' || text[at + 1] != '[') return 0;
  size_t end = at + 2;
  // The count may run one past the limit, so that a list of 25 parameter characters leaves the
  // loop and is refused below. For ESC [ 1;33 m at 0, end moves from 2 to 6, where the "m" stands,
  // and the result is 7.
  while (end < text.size() && end - at - 2 <= kMaxColourParameters &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
    ++end;
  }
  if (end >= text.size() || text[end] != 'm' || end - at - 2 > kMaxColourParameters) return 0;
  return end + 1 - at;
}

}  // namespace

std::string ShownComment(const std::string& comment) {
  std::string shown;
  bool colour_set = false;
  for (size_t i = 0; i < comment.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(comment[i]);
    if (u == '\r' && i + 1 < comment.size() && comment[i + 1] == '\n')
      continue;  // the LF brings it
    if (u == '\n') {
      shown += "\r\n";
    } else if (size_t n = ColourSequenceAt(comment, i); n > 0) {
      std::string sequence = comment.substr(i, n);
      // Only the last sequence counts. A reset spelled in another way, such as ESC [ 0;0 m, is
      // taken for a colour and merely brings a second reset at the end.
      colour_set = sequence != kColourReset && sequence != "\x1b[m";
      shown += sequence;
      // The loop's own ++i steps over the last byte of the sequence.
      i += n - 1;
    } else if (u < 0x20 || u == 0x7f) {
      shown += '?';
    } else {
      shown += static_cast<char>(u);
    }
  }
  // The size test comes first because compare throws when its start lies past the end, which
  // size() - 2 would on a shorter string.
  if (shown.size() < 2 || shown.compare(shown.size() - 2, 2, "\r\n") != 0) shown += "\r\n";
  // The text surely ends in CR LF by now, so this position is just before it.
  if (colour_set) shown.insert(shown.size() - 2, kColourReset);
  return shown;
}

std::string MethodName(uint16_t method) {
  const MethodInfo* info = FindMethod(method);
  if (info != nullptr) return info->name;
  char name[16];
  snprintf(name, sizeof name, "Unk:%03u", static_cast<unsigned>(method));
  return name;
}

std::string ListingLine(const Entry& e) {
  // A DOS date packs the years since 1980 above bit 9, the month in four bits and the day in five:
  // 0x1A4E is 13, 2, 14 and prints as 02-14-93. The time packs likewise: 0x68A0 is 13:05. Values
  // out of range, such as month 0, are printed as they come.
  unsigned year = 1980 + (e.dos_date >> 9), month = (e.dos_date >> 5) & 15, day = e.dos_date & 31;
  unsigned hour = e.dos_time >> 11, minute = (e.dos_time >> 5) & 63;
  char length[24], size[24], ratio[16], date[16], time[16], crc[16];
  snprintf(length, sizeof length, "%" PRIu64, e.uncompressed_size);
  snprintf(size, sizeof size, "%" PRIu64, e.compressed_size);
  snprintf(ratio, sizeof ratio, "%d%%",
           archive::RatioPercent(e.uncompressed_size, e.compressed_size));
  snprintf(date, sizeof date, "%02u-%02u-%02u", month % 100, day, year % 100);
  snprintf(time, sizeof time, "%02u:%02u", hour % 100, minute);
  snprintf(crc, sizeof crc, "%08" PRIx32, e.crc);
  std::string name = archive::ShownName(e.name);
  if (e.encrypted()) name += '*';
  // The name is added after Columns has run, because its fixed line buffer would cut a long one
  // short.
  return Columns(length, MethodName(e.method).c_str(), size, ratio, date, time, crc, "") + name;
}

archive::Status WriteListing(const char* program, const std::string& shown_name,
                             const ZipArchive& archive, dos::CallerOutput* out) {
  out->Line("Searching ZIP: " + shown_name);
  out->Line("");
  out->Line(Columns("Length", "Method", "Size", "Ratio", "  Date", " Time", " CRC-32", "Name"));
  out->Line(Columns("--------", "--------", "--------", "-----", "--------", "-----", "--------",
                    "----"));
  DirectoryReader reader(archive);
  Entry entry;
  uint64_t total_length = 0, total_packed = 0, count = 0;
  bool any_encrypted = false;
  while (reader.Next(&entry) && !out->failed()) {
    out->Line(ListingLine(entry));
    total_length += entry.uncompressed_size;
    total_packed += entry.compressed_size;
    any_encrypted = any_encrypted || entry.encrypted();
    ++count;
  }
  out->Line(Columns("--------", "", "--------", "-----", "", "", "", "-------"));
  char length[24], size[24], ratio[16], files[40];
  snprintf(length, sizeof length, "%" PRIu64, total_length);
  snprintf(size, sizeof size, "%" PRIu64, total_packed);
  // The ratio of the sums, not the average of the members' ratios, so large members weigh more.
  snprintf(ratio, sizeof ratio, "%d%%", archive::RatioPercent(total_length, total_packed));
  snprintf(files, sizeof files, "%" PRIu64 " %s", count, count == 1 ? "file" : "files");
  out->Line(Columns(length, "", size, ratio, "", "", "", files));
  if (any_encrypted) out->Line("* encrypted: cannot be extracted here");
  // Read after the loop, when the reader knows how the directory ended. A directory error is kept
  // in preference to the split status, which replaces only kOk; callers turn the result into their
  // exit code.
  archive::Status status = reader.status();
  // A split archive's last part lists its whole directory, but the members
  // themselves are in the other parts.
  if (status == archive::Status::kOk && archive.split()) status = archive::Status::kSplitArchive;
  if (status != archive::Status::kOk) {
    out->Line("");
    out->Line(std::string(program) + ": " + shown_name + ": " + archive::StatusText(status));
  }
  const std::string& comment = archive.comment();
  if (!comment.empty()) {
    out->Line("");
    // Write and not Line, since ShownComment already ends in CR LF.
    out->Write(ShownComment(comment));
  }
  return status;
}

}  // namespace zip
