#include "zip/programs/extract.h"

#include <cerrno>
#include <ctime>

#include "archive/sink.h"
#include "dos/host_files.h"
#include "dos/temporary_file.h"
#include "zip/member_reader.h"

namespace zip {

namespace {

constexpr char kTemporaryPrefix[] = ".pkunzip-";
constexpr char kStopped[] = "; extraction stopped";

class FileSink : public archive::Sink {
 public:
  FileSink(int fd, archive::UnpackBudget* budget) : fd_(fd), budget_(budget) {}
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
  t.tm_year = 80 + (entry.dos_date >> 9);
  t.tm_mon = ((entry.dos_date >> 5) & 15) - 1;
  t.tm_mday = entry.dos_date & 31;
  t.tm_hour = entry.dos_time >> 11;
  t.tm_min = (entry.dos_time >> 5) & 63;
  t.tm_sec = (entry.dos_time & 31) * 2;
  t.tm_isdst = -1;
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0) return static_cast<time_t>(-1);
  return mktime(&t);
}

ExtractOutcome Failure(const std::string& problem) {
  ExtractOutcome outcome;
  outcome.failed = true;
  outcome.problem = problem;
  return outcome;
}

ExtractOutcome Stop(const std::string& problem) {
  ExtractOutcome outcome = Failure(problem + kStopped);
  outcome.stop = true;
  return outcome;
}

ExtractOutcome Kept(const char* why) {
  ExtractOutcome outcome;
  outcome.problem = why;
  return outcome;
}

}  // namespace

std::string ExtractionName(const std::string& member_name) {
  size_t start = member_name.find_last_of("/\\");
  std::string name = start == std::string::npos ? member_name : member_name.substr(start + 1);
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return "";
  return name;
}

ExtractOutcome ExtractHere(archive::ArchiveFile& file, const Entry& entry, const std::string& name, bool replace,
                           archive::UnpackBudget* budget) {
  dos::HostFileInfo info;
  if (dos::Host().StatLink(name, &info) == 0) {
    if (info.directory()) return Failure("a directory of that name is in the way");
    if (!replace) return Kept("exists, not replaced");
  }

  dos::TemporaryFile temp;
  if (int error = temp.Create(kTemporaryPrefix); error != 0) {
    return Stop("cannot create a file here: " + dos::HostErrorText(error));
  }
  FileSink sink(temp.fd(), budget);
  archive::Status status = ExtractMember(file, entry, sink);
  if (sink.over_limit()) {
    return Stop("more than " + std::to_string(budget->limit_mb()) + " MB unpacked in this run");
  }
  if (status == archive::Status::kWriteError) {
    return Stop("write error: " + dos::HostErrorText(sink.error() != 0 ? sink.error() : EIO) + ", not kept");
  }
  if (status != archive::Status::kOk) return Failure(std::string(archive::StatusText(status)) + ", not kept");
  if (int error = temp.Finish(MemberTime(entry)); error != 0) {
    return Stop("write error: " + dos::HostErrorText(error) + ", not kept");
  }
  // Without `replace`, a file that appeared meanwhile still wins.
  if (int error = temp.RenameTo(name, replace); error != 0) {
    if (dos::IsExistsError(error) && !replace) return Kept("exists, not replaced");
    return Failure("cannot write it: " + dos::HostErrorText(error));
  }
  ExtractOutcome outcome;
  outcome.written = true;
  return outcome;
}

}  // namespace zip
