#include "zip/programs/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "archive/sink.h"
#include "dos/write_all.h"
#include "zip/member_reader.h"

namespace zip {

namespace {

class FileSink : public archive::Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool Write(const uint8_t* data, size_t n) override {
    return dos::WriteAll(fd_, data, n, &error_);
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// The member's DOS date and time (local time) as the file's times.
void SetTimes(int fd, const Entry& entry) {
  struct tm t = {};
  t.tm_year = 80 + (entry.dos_date >> 9);
  t.tm_mon = ((entry.dos_date >> 5) & 15) - 1;
  t.tm_mday = entry.dos_date & 31;
  t.tm_hour = entry.dos_time >> 11;
  t.tm_min = (entry.dos_time >> 5) & 63;
  t.tm_sec = (entry.dos_time & 31) * 2;
  t.tm_isdst = -1;
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0) return;
  time_t when = mktime(&t);
  if (when == static_cast<time_t>(-1)) return;
  struct timespec times[2] = {{when, 0}, {when, 0}};
  futimens(fd, times);
}

mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

ExtractOutcome Failure(const std::string& problem) {
  ExtractOutcome outcome;
  outcome.failed = true;
  outcome.problem = problem;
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

ExtractOutcome ExtractHere(archive::ArchiveFile& file, const Entry& entry, const std::string& name, bool replace) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Failure("a directory of that name is in the way");
    if (!replace) {
      ExtractOutcome outcome;
      outcome.problem = "exists, not replaced";
      return outcome;
    }
  }

  char temp[] = ".pkunzip-XXXXXX";
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return Failure(std::string("cannot create a file here: ") + strerror(errno));
  FileSink sink(fd);
  archive::Status status = ExtractMember(file, entry, sink);
  if (status == archive::Status::kOk) {
    fchmod(fd, CreationMode());
    SetTimes(fd, entry);
  }
  if (close(fd) != 0 && status == archive::Status::kOk) status = archive::Status::kWriteError;
  if (status != archive::Status::kOk) {
    unlink(temp);
    if (status == archive::Status::kWriteError && sink.error() != 0) {
      return Failure(std::string("write error: ") + strerror(sink.error()) + ", not kept");
    }
    return Failure(std::string(archive::StatusText(status)) + ", not kept");
  }
  // Without `replace`, a file that appeared meanwhile still wins.
  int rc = renameat2(AT_FDCWD, temp, AT_FDCWD, name.c_str(), replace ? 0 : RENAME_NOREPLACE);
  if (rc != 0) {
    int err = errno;
    unlink(temp);
    if (err == EEXIST && !replace) {
      ExtractOutcome outcome;
      outcome.problem = "exists, not replaced";
      return outcome;
    }
    return Failure(std::string("cannot write it: ") + strerror(err));
  }
  ExtractOutcome outcome;
  outcome.written = true;
  return outcome;
}

}  // namespace zip
