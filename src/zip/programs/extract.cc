#include "zip/programs/extract.h"

#include <ctime>

#include "archive/sink.h"
#include "dos/host_files.h"
#include "zip/member_reader.h"

namespace zip {

namespace {

constexpr char kNotReplaced[] = "exists, not replaced";

class FileSink : public archive::Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool Write(const uint8_t* data, size_t n) override {
    error_ = dos::Host().Write(fd_, data, n);
    return error_ == 0;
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
  dos::HostTime time = {static_cast<int64_t>(when), 0};
  dos::Host().SetTimes(fd, time, time);
}

archive::Status Fail(archive::Status status, const std::string& words, std::string* note) {
  *note = words;
  return status;
}

}  // namespace

std::string ExtractionName(const std::string& member_name) {
  size_t start = member_name.find_last_of("/\\");
  std::string name = start == std::string::npos ? member_name : member_name.substr(start + 1);
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return "";
  return name;
}

archive::Status ExtractHere(archive::ArchiveFile& file, const Entry& entry, const std::string& name,
                            bool replace, std::string* note) {
  note->clear();
  dos::HostFiles& host = dos::Host();
  dos::HostFileInfo info;
  if (host.StatLink(name, &info) == 0) {
    if (info.directory()) {
      return Fail(archive::Status::kWriteError, "a directory of that name is in the way", note);
    }
    if (!replace) return Fail(archive::Status::kOk, kNotReplaced, note);
  }

  int fd = -1;
  std::string temp;
  if (int error = host.CreateUnique(".pkunzip-", &fd, &temp); error != 0) {
    return Fail(archive::Status::kWriteError,
                "cannot create a file here: " + dos::HostErrorText(error), note);
  }
  FileSink sink(fd);
  archive::Status status = ExtractMember(file, entry, sink);
  if (status == archive::Status::kOk) {
    host.SetPermissions(fd, 0666);
    SetTimes(fd, entry);
  }
  if (host.Close(fd) != 0 && status == archive::Status::kOk) status = archive::Status::kWriteError;
  if (status != archive::Status::kOk) {
    host.Remove(temp);
    if (status == archive::Status::kWriteError && sink.error() != 0) {
      return Fail(status, "write error: " + dos::HostErrorText(sink.error()) + ", not kept", note);
    }
    return Fail(status, std::string(archive::StatusText(status)) + ", not kept", note);
  }
  // Without `replace`, a file that appeared meanwhile still wins.
  if (int error = host.Rename(temp, name, replace); error != 0) {
    host.Remove(temp);
    if (dos::IsExistsError(error) && !replace) return Fail(archive::Status::kOk, kNotReplaced, note);
    return Fail(archive::Status::kWriteError, "cannot write it: " + dos::HostErrorText(error), note);
  }
  return archive::Status::kOk;
}

}  // namespace zip
