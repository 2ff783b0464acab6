#include "zip/programs/listing.h"

#include <cinttypes>
#include <cmath>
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

std::string ShownName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return shown;
}

std::string MethodName(uint16_t method) {
  const MethodInfo* info = FindMethod(method);
  if (info != nullptr) return info->name;
  char name[16];
  snprintf(name, sizeof name, "Unk:%03u", static_cast<unsigned>(method));
  return name;
}

int RatioPercent(uint64_t length, uint64_t packed) {
  if (length == 0) return 0;
  long double saved = 100.0L * (static_cast<long double>(length) - static_cast<long double>(packed)) /
                      static_cast<long double>(length);
  int percent = static_cast<int>(std::lround(static_cast<double>(saved)));
  // 100% would say nothing is left of the member.
  return percent == 100 && packed > 0 ? 99 : percent;
}

std::string ListingLine(const Entry& e) {
  unsigned year = 1980 + (e.dos_date >> 9), month = (e.dos_date >> 5) & 15, day = e.dos_date & 31;
  unsigned hour = e.dos_time >> 11, minute = (e.dos_time >> 5) & 63;
  char length[24], size[24], ratio[16], date[16], time[16], crc[16];
  snprintf(length, sizeof length, "%" PRIu64, e.uncompressed_size);
  snprintf(size, sizeof size, "%" PRIu64, e.compressed_size);
  snprintf(ratio, sizeof ratio, "%d%%", RatioPercent(e.uncompressed_size, e.compressed_size));
  snprintf(date, sizeof date, "%02u-%02u-%02u", month % 100, day, year % 100);
  snprintf(time, sizeof time, "%02u:%02u", hour % 100, minute);
  snprintf(crc, sizeof crc, "%08" PRIx32, e.crc);
  std::string name = ShownName(e.name);
  if (e.encrypted()) name += '*';
  return Columns(length, MethodName(e.method).c_str(), size, ratio, date, time, crc, "") + name;
}

archive::Status WriteListing(const char* program, const std::string& shown_name, const ZipArchive& archive,
                    dos::CallerOutput* out) {
  out->Line("Searching ZIP: " + shown_name);
  out->Line("");
  out->Line(Columns("Length", "Method", "Size", "Ratio", "  Date", " Time", " CRC-32", "Name"));
  out->Line(Columns("--------", "--------", "--------", "-----", "--------", "-----", "--------", "----"));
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
  snprintf(ratio, sizeof ratio, "%d%%", RatioPercent(total_length, total_packed));
  snprintf(files, sizeof files, "%" PRIu64 " %s", count, count == 1 ? "file" : "files");
  out->Line(Columns(length, "", size, ratio, "", "", "", files));
  if (any_encrypted) out->Line("* encrypted: cannot be extracted here");
  archive::Status status = reader.status();
  if (status != archive::Status::kOk) {
    out->Line("");
    out->Line(std::string(program) + ": " + shown_name + ": " + archive::StatusText(status));
  }
  const std::string& comment = archive.comment();
  if (!comment.empty()) {
    out->Line("");
    // The comment goes out as stored, with bare LFs made CR LF like any
    // text for the caller.
    std::string text;
    for (size_t i = 0; i < comment.size(); ++i) {
      if (comment[i] == '\n' && (i == 0 || comment[i - 1] != '\r')) text += '\r';
      text += comment[i];
    }
    if (text.back() != '\n') text += "\r\n";
    out->Write(text);
  }
  return status;
}

}  // namespace zip
