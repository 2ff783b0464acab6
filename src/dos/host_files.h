// The host's files and directories as our programs outside the door use
// them: the interpreter's built-in commands and the archivers, which work
// on host paths the drive map has resolved. A narrow interface, like
// Platform for the door, so that only the DOS layer touches POSIX and a
// test can stand a fake in its place.
//
// Every call returns 0 or the host's error number (an errno value), which
// the programs turn into their own messages (HostErrorText gives the
// host's wording). Descriptors are plain ints, closed with Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct HostTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
};

struct HostFileInfo {
  enum class Kind { kRegular, kDirectory, kLink, kOther };
  Kind kind = Kind::kOther;
  uint32_t permissions = 0;  // the nine rwx bits
  uint64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  HostTime accessed;
  HostTime modified;

  bool regular() const { return kind == Kind::kRegular; }
  bool directory() const { return kind == Kind::kDirectory; }
  // The same file as `other`, by any name.
  bool SameFileAs(const HostFileInfo& other) const {
    return device == other.device && inode == other.inode;
  }
};

enum class WriteMode { kTruncate, kAppend };

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Follows a link at the end of `path`.
  virtual int Stat(const std::string& path, HostFileInfo* info) = 0;
  // Looks at a link itself.
  virtual int StatLink(const std::string& path, HostFileInfo* info) = 0;
  // A regular file this process may run.
  virtual bool IsProgram(const std::string& path) = 0;

  // Opens for reading without waiting on a device or pipe, and tells what
  // was opened.
  virtual int OpenToRead(const std::string& path, int* fd, HostFileInfo* info) = 0;
  // Opens for writing, creating the file with `permissions` (less the
  // process's mask) when it is missing. Only a plain file is written:
  // opening a pipe would wait for a reader, so a pipe or a device is
  // refused at once (EACCES).
  virtual int OpenToWrite(const std::string& path, WriteMode mode, uint32_t permissions,
                          int* fd) = 0;
  // The null device, for reading or writing.
  virtual int OpenNull(bool for_writing, int* fd) = 0;
  // Creates a new file of a unique name, named after `prefix`, in the
  // directory the prefix begins with (the current one when it names none);
  // *name is the name it got.
  virtual int CreateUnique(const std::string& prefix, int* fd, std::string* name) = 0;
  // Creates a new file without a name in `directory` ("" for the current
  // one), gone with its last descriptor unless NameUnnamed names it
  // (dos/unnamed_file.h); an errno where the file system cannot make one.
  virtual int CreateUnnamed(const std::string& directory, int* fd) = 0;
  // Names the file without a name open on `fd` as CreateUnique names one.
  virtual int NameUnnamed(int fd, const std::string& prefix, std::string* name) = 0;
  // Reads up to `size` bytes; *got = 0 at the end.
  virtual int Read(int fd, void* buffer, size_t size, size_t* got) = 0;
  // Reads up to `size` bytes at `offset`, short only at the end.
  virtual int ReadAt(int fd, uint64_t offset, void* buffer, size_t size, size_t* got) = 0;
  virtual int Write(int fd, const void* bytes, size_t size) = 0;
  // Copies the rest of `from`, from its file position on, onto `to` at its
  // position: by the kernel where it can (dos/file_copy.h).
  virtual int CopyRest(int from, int to) = 0;
  virtual int SetTimes(int fd, const HostTime& accessed, const HostTime& modified) = 0;
  // Sets the rwx bits, less the process's mask.
  virtual int SetPermissions(int fd, uint32_t permissions) = 0;
  virtual int Close(int fd) = 0;

  virtual int Remove(const std::string& path) = 0;
  // Renames `from` to `to`; without `replace`, fails with EEXIST where `to`
  // exists, checked and renamed in one step.
  virtual int Rename(const std::string& from, const std::string& to, bool replace) = 0;

  // Directories, held open so that every name is taken relative to the one
  // directory even when its path changes meanwhile.
  virtual int OpenDirectory(const std::string& path, int* dir) = 0;
  // The names in the directory, without "." and "..".
  virtual int ListDirectory(int dir, std::vector<std::string>* names) = 0;
  virtual int StatLinkIn(int dir, const std::string& name, HostFileInfo* info) = 0;
  virtual int RemoveIn(int dir, const std::string& name) = 0;

  virtual int CurrentDirectory(std::string* path) = 0;
  virtual int ChangeDirectory(const std::string& path) = 0;
  // Cuts the open file to `length` bytes.
  virtual int Truncate(int fd, uint64_t length) = 0;
  // The directory `path` names, free of links and relative parts; ENOTDIR
  // when it is no directory.
  virtual int RealDirectory(const std::string& path, std::string* real) = 0;
  // This program's own executable; empty when unknown.
  virtual std::string SelfExecutable() = 0;
};

// The host files the programs use: the POSIX ones unless a test set others.
HostFiles& Host();
void SetHostFiles(HostFiles* files);

// The host's wording of an error number ("No space left on device").
std::string HostErrorText(int error);

// Host error numbers the programs tell apart.
bool IsNotFoundError(int error);  // no such file, or a directory on the way is none
bool IsDiskFullError(int error);  // no space, or over quota
bool IsExistsError(int error);    // the name is taken

}  // namespace dos
