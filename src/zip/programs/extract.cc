/*
 * Writes one member to a plain file name in the current directory. ExtractHere looks at what
 * already holds the name, decodes through FileSink into a temporary file, gives that file its time
 * and renames it into place last. FileSink charges each write to the shared budget and remembers
 * why it failed, which ExtractHere reads back to choose the status and the words in the note.
 */
#include "zip/programs/extract.h"

#include <cerrno>
#include <ctime>

#include "archive/sink.h"
#include "dos/host_files.h"
#include "dos/temporary_file.h"
#include "zip/member_reader.h"

namespace zip {

namespace {

constexpr char kNotReplaced[] = "exists, not replaced";
constexpr char kTemporaryPrefix[] = ".pkunzip-";
constexpr char kStopped[] = "; extraction stopped";

class FileSink : public archive::Sink {
 public:
  FileSink(int fd, archive::UnpackBudget* budget) : fd_(fd), budget_(budget) {}
  // The budget is charged before the bytes go out, so a refused block is not written at all. Both
  // failures return false; over_limit_ and error_ keep them apart.
  bool Write(const uint8_t* data, size_t n) override {
    if (!budget_->Take(n)) {
      over_limit_ = true;
      return false;
    }
    error_ = dos::Host().Write(fd_, data, n);
    return error_ == 0;
  }
  int error() const { return error_; }
  bool over_limit() const { return over_limit_; }

 private:
  int fd_;
  archive::UnpackBudget* budget_;
  int error_ = 0;
  bool over_limit_ = false;
};

// The member's DOS date and time (local time), or -1 when they are no
// date.
time_t MemberTime(const Entry& entry) {
  struct tm t = {};
  // The date packs the year from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 0x2821
  // gives 20, 1 and 1, so tm_year 100 and tm_mon 0, which is 1 January 2000.
  t.tm_year = 80 + (entry.dos_date >> 9);
  t.tm_mon = ((entry.dos_date >> 5) & 15) - 1;
  t.tm_mday = entry.dos_date & 31;
  t.tm_hour = entry.dos_time >> 11;
  t.tm_min = (entry.dos_time >> 5) & 63;
  t.tm_sec = (entry.dos_time & 31) * 2;
  // Leaves it to mktime to work out whether summer time applied on that date.
  t.tm_isdst = -1;
  // A stored month of 0 becomes -1, and 13 to 15 become 12 to 14. A day too large for its month
  // passes, and mktime carries it over: 31 February 2000 becomes 2 March.
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0) return static_cast<time_t>(-1);
  return mktime(&t);
}

// Also used with kOk, for a file left alone on purpose; the "stopped" ending is added only for
// statuses that end the run.
archive::Status Fail(archive::Status status, const std::string& words, std::string* note) {
  *note = EndsExtraction(status) ? words + kStopped : words;
  return status;
}

}  // namespace

std::string ExtractionName(const std::string& member_name) {
  size_t start = member_name.find_last_of("/\\");
  std::string name = start == std::string::npos ? member_name : member_name.substr(start + 1);
  // The drive is cut before the tests below, so "C:.." is judged as ".." and refused.
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return "";
  return name;
}

bool EndsExtraction(archive::Status status) {
  return status == archive::Status::kWriteError || status == archive::Status::kUnpackLimit;
}

archive::Status ExtractHere(archive::ArchiveFile& file, const Entry& entry, const std::string& name,
                            bool replace, archive::UnpackBudget* budget, std::string* note) {
  note->clear();
  dos::HostFileInfo info;
  if (dos::Host().StatLink(name, &info) == 0) {
    if (info.directory()) {
      return Fail(archive::Status::kNameRefused, "a directory of that name is in the way", note);
    }
    if (!replace) return Fail(archive::Status::kOk, kNotReplaced, note);
  }

  dos::TemporaryFile temp;
  if (int error = temp.Create(kTemporaryPrefix); error != 0) {
    return Fail(archive::Status::kWriteError,
                "cannot create a file here: " + dos::HostErrorText(error), note);
  }
  FileSink sink(temp.fd(), budget);
  archive::Status status = ExtractMember(file, entry, sink);
  // This must come before the kWriteError test: a refused budget reaches ExtractMember as a failed
  // write too, and with error() at 0 it would be worded as an I/O error.
  if (sink.over_limit()) {
    return Fail(archive::Status::kUnpackLimit, budget->Refusal(), note);
  }
  if (status == archive::Status::kWriteError) {
    int error = sink.error() != 0 ? sink.error() : EIO;
    return Fail(status, "write error: " + dos::HostErrorText(error) + ", not kept", note);
  }
  if (status != archive::Status::kOk) {
    return Fail(status, std::string(archive::StatusText(status)) + ", not kept", note);
  }
  // The time is set while the file still has its temporary name, so a failure here leaves the real
  // name untouched.
  if (int error = temp.Finish(MemberTime(entry)); error != 0) {
    return Fail(archive::Status::kWriteError,
                "write error: " + dos::HostErrorText(error) + ", not kept", note);
  }
  // Without `replace`, a file that appeared meanwhile still wins.
  if (int error = temp.RenameTo(name, replace); error != 0) {
    if (dos::IsExistsError(error) && !replace)
      return Fail(archive::Status::kOk, kNotReplaced, note);
    // kNameRefused does not end the extraction, so later members can still be written.
    return Fail(archive::Status::kNameRefused, "cannot write it: " + dos::HostErrorText(error),
                note);
  }
  return archive::Status::kOk;
}

}  // namespace zip
