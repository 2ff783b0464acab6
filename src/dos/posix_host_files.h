// HostFiles on a POSIX host.
#pragma once

#include "dos/host_files.h"

namespace dos {

// Declares the host file operations as overrides of the HostFiles interface. The class has no data
// members, so what links one call to the next is the descriptor: an open or create hands it out
// through a pointer, and reading, writing and closing take it back. OpenDirectory likewise yields
// the number that ListDirectory, StatLinkIn and RemoveIn work on.
class PosixHostFiles : public HostFiles {
 public:
  int Stat(const std::string& path, HostFileInfo* info) override;
  int StatLink(const std::string& path, HostFileInfo* info) override;
  bool IsProgram(const std::string& path) override;
  int OpenToRead(const std::string& path, int* fd, HostFileInfo* info) override;
  int OpenToWrite(const std::string& path, WriteMode mode, uint32_t permissions, int* fd) override;
  int OpenNull(bool for_writing, int* fd) override;
  int CreateUnique(const std::string& prefix, int* fd, std::string* name) override;
  int CreateUnnamed(const std::string& directory, int* fd) override;
  int NameUnnamed(int fd, const std::string& prefix, std::string* name) override;
  // The count comes back in *got and the return value carries only the error, so a short read and
  // a failed one can be told apart.
  int Read(int fd, void* buffer, size_t size, size_t* got) override;
  int ReadAt(int fd, uint64_t offset, void* buffer, size_t size, size_t* got) override;
  int Write(int fd, const void* bytes, size_t size) override;
  int CopyRest(int from, int to) override;
  int SetTimes(int fd, const HostTime& accessed, const HostTime& modified) override;
  int SetPermissions(int fd, uint32_t permissions) override;
  int Close(int fd) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to, bool replace) override;
  int OpenDirectory(const std::string& path, int* dir) override;
  int ListDirectory(int dir, std::vector<std::string>* names) override;
  int StatLinkIn(int dir, const std::string& name, HostFileInfo* info) override;
  int RemoveIn(int dir, const std::string& name) override;
  // StartDriveMap calls this before anything else and gives up on any non-zero result, which it
  // words with HostErrorText.
  int CurrentDirectory(std::string* path) override;
  int ChangeDirectory(const std::string& path) override;
  int Truncate(int fd, uint64_t length) override;
  int RealDirectory(const std::string& path, std::string* real) override;
  std::string SelfExecutable() override;
};

}  // namespace dos
