#include "archive/archive_output.h"

#include "dos/host_files.h"

namespace archive {

ArchiveOutput::~ArchiveOutput() { Abandon(); }

bool ArchiveOutput::Create(const std::string& host_target) {
  Abandon();
  dos::HostFiles& host = dos::Host();
  target_ = host_target;
  size_t slash = host_target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : host_target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? host_target : host_target.substr(slash + 1);
  // A dot in front keeps the unfinished file out of DOS listings.
  if ((error_ = host.CreateUnique(dir + "." + base + ".", &fd_, &temporary_)) != 0) return false;
  // As any new file: readable by the board's other programs, less the mask.
  host.SetPermissions(fd_, 0666);
  return true;
}

bool ArchiveOutput::Deliver(const uint8_t* data, size_t n) {
  if (fd_ < 0) return false;
  int error = dos::Host().Write(fd_, data, n);
  if (error != 0 && error_ == 0) error_ = error;
  return error == 0;
}

bool ArchiveOutput::Commit() {
  if (fd_ < 0) return false;
  dos::HostFiles& host = dos::Host();
  bool ok = Flush();
  int error = host.Close(fd_);
  fd_ = -1;
  if (ok && error != 0) {
    ok = false;
    error_ = error;
  }
  if (ok && (error = host.Rename(temporary_, target_, true)) != 0) {
    ok = false;
    error_ = error;
  }
  if (!ok) host.Remove(temporary_);
  temporary_.clear();
  return ok;
}

void ArchiveOutput::Abandon() {
  dos::HostFiles& host = dos::Host();
  if (fd_ >= 0) host.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) host.Remove(temporary_);
  temporary_.clear();
}

}  // namespace archive
