/*
 * Carries out file and directory operations with Linux system calls and reports most failures as
 * the errno itself, 0 meaning success. Callers reach it through Host(), which gives the POSIX
 * object unless SetHostFiles has put another in its place. Paths are turned into descriptors by
 * the open and create methods; reading, writing, times and permissions then work on the
 * descriptor, which the caller gives back with Close. The small helpers at the top keep the stat
 * conversion and the errno convention the same throughout.
 */
#include "dos/posix_host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dos/file_copy.h"
#include "dos/open_without_waiting.h"
#include "dos/unnamed_file.h"
#include "dos/write_all.h"

namespace dos {

namespace {

// kLink can only come from a stat that does not follow links (StatLink, StatLinkIn). The mask 0777
// drops the set-user-id, set-group-id and sticky bits.
void Describe(const struct stat& st, HostFileInfo* info) {
  if (S_ISREG(st.st_mode)) {
    info->kind = HostFileInfo::Kind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info->kind = HostFileInfo::Kind::kDirectory;
  } else if (S_ISLNK(st.st_mode)) {
    info->kind = HostFileInfo::Kind::kLink;
  } else {
    info->kind = HostFileInfo::Kind::kOther;
  }
  info->permissions = st.st_mode & 0777;
  info->size = static_cast<uint64_t>(st.st_size);
  info->device = static_cast<uint64_t>(st.st_dev);
  info->inode = static_cast<uint64_t>(st.st_ino);
  info->accessed = {st.st_atim.tv_sec, st.st_atim.tv_nsec};
  info->modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The system call is the argument, so it has finished before errno is read here.
int ErrorOr(int result) { return result == 0 ? 0 : errno; }

int StatWith(int (*call)(const char*, struct stat*), const std::string& path, HostFileInfo* info) {
  struct stat st;
  if (call(path.c_str(), &st) != 0) return errno;
  Describe(st, info);
  return 0;
}

// Unlike OpenWithoutWaiting this adds no O_NONBLOCK, so it serves only /dev/null and directories,
// where there is no other end to wait for.
int OpenRetrying(const char* path, int flags, mode_t mode, int* fd) {
  do {
    *fd = open(path, flags, mode);
  } while (*fd < 0 && errno == EINTR);
  return *fd < 0 ? errno : 0;
}

// umask tells the old mask only by setting a new one, hence the second call to put it back.
mode_t ProcessMask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

int PosixHostFiles::Stat(const std::string& path, HostFileInfo* info) {
  return StatWith(stat, path, info);
}

int PosixHostFiles::StatLink(const std::string& path, HostFileInfo* info) {
  return StatWith(lstat, path, info);
}

// Stat follows links, so a link to a program counts. The regular-file test is needed because
// directories carry execute bits too.
bool PosixHostFiles::IsProgram(const std::string& path) {
  HostFileInfo info;
  return Stat(path, &info) == 0 && info.regular() && access(path.c_str(), X_OK) == 0;
}

// Any kind of file may come back open, a FIFO or directory included; `info` tells the caller
// which.
int PosixHostFiles::OpenToRead(const std::string& path, int* fd, HostFileInfo* info) {
  struct stat st;
  if (int error = OpenWithoutWaiting(path.c_str(), O_RDONLY, 0, fd, &st); error != 0) return error;
  Describe(st, info);
  return 0;
}

// `permissions` matters only when the open creates the file, and the process mask is then taken
// off; an existing file keeps its own.
int PosixHostFiles::OpenToWrite(const std::string& path, WriteMode mode, uint32_t permissions,
                                int* fd) {
  int how = mode == WriteMode::kAppend ? O_APPEND : O_TRUNC;
  return OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | how,
                         static_cast<mode_t>(permissions & 0777), fd);
}

int PosixHostFiles::OpenNull(bool for_writing, int* fd) {
  return OpenRetrying("/dev/null", (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC, 0, fd);
}

int PosixHostFiles::CreateUnique(const std::string& prefix, int* fd, std::string* name) {
  // mkostemp writes the chosen letters over the six X's in place, so `pattern` holds the real name
  // afterwards. The file is created with mode 0600.
  std::string pattern = prefix + "XXXXXX";
  *fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (*fd < 0) return errno;
  *name = pattern;
  return 0;
}

int PosixHostFiles::CreateUnnamed(const std::string& directory, int* fd) {
  return OpenUnnamed(directory, 0600, fd);
}

int PosixHostFiles::NameUnnamed(int fd, const std::string& prefix, std::string* name) {
  // Without `dos::` the name would find this method first, and it would call itself without end.
  return dos::NameUnnamed(fd, prefix, name);
}

// Makes one successful read, so *got may be less than `size` before the end of the file; only 0
// for a nonzero `size` marks the end.
int PosixHostFiles::Read(int fd, void* buffer, size_t size, size_t* got) {
  *got = 0;
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

// Goes on until `size` bytes are in or the file ends, and leaves the descriptor's position alone.
// Asked for 100 bytes at offset 50, a first pread that gives 60 is followed by one for 40 at
// offset 110. After an error *got still counts what came before it.
int PosixHostFiles::ReadAt(int fd, uint64_t offset, void* buffer, size_t size, size_t* got) {
  *got = 0;
  char* bytes = static_cast<char*>(buffer);
  while (*got < size) {
    ssize_t n = pread(fd, bytes + *got, size - *got, static_cast<off_t>(offset + *got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

int PosixHostFiles::Write(int fd, const void* bytes, size_t size) {
  int error = 0;
  return WriteAll(fd, bytes, size, &error) ? 0 : error;
}

int PosixHostFiles::CopyRest(int from, int to) {
  CopyOutcome outcome = CopyFileBytes(from, nullptr, to, kToTheEnd);
  // When both sides failed, the read error is the one reported.
  return outcome.read_error != 0 ? outcome.read_error : outcome.write_error;
}

int PosixHostFiles::SetTimes(int fd, const HostTime& accessed, const HostTime& modified) {
  // futimens takes the access time first and the modification time second.
  struct timespec times[2] = {{static_cast<time_t>(accessed.seconds), accessed.nanoseconds},
                              {static_cast<time_t>(modified.seconds), modified.nanoseconds}};
  return ErrorOr(futimens(fd, times));
}

int PosixHostFiles::SetPermissions(int fd, uint32_t permissions) {
  // fchmod ignores the process mask, so it is applied by hand, as open would do: 0777 under a mask
  // of 022 becomes 0755.
  return ErrorOr(fchmod(fd, static_cast<mode_t>(permissions & 0777) & ~ProcessMask()));
}

// Not retried on EINTR: Linux has released the descriptor by then, and a second close could hit a
// file that was since given the same number.
int PosixHostFiles::Close(int fd) { return ErrorOr(close(fd)); }

int PosixHostFiles::Remove(const std::string& path) { return ErrorOr(unlink(path.c_str())); }

int PosixHostFiles::Rename(const std::string& from, const std::string& to, bool replace) {
  // With RENAME_NOREPLACE the kernel checks and renames in one step, so no file can appear in
  // between; an existing target gives EEXIST, which IsExistsError recognises.
  return ErrorOr(
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace ? 0 : RENAME_NOREPLACE));
}

int PosixHostFiles::OpenDirectory(const std::string& path, int* dir) {
  return OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, dir);
}

int PosixHostFiles::ListDirectory(int dir, std::vector<std::string>* names) {
  // The listing reads through a descriptor of its own, so that closing it
  // leaves `dir` open.
  DIR* listing = fdopendir(fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (listing == nullptr) return errno;
  // The duplicate shares its read position with `dir`, so without this a second listing would
  // start where the first one stopped.
  rewinddir(listing);
  while (const dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Names are added after what the vector already holds, in the order the directory gives them.
    names->emplace_back(name);
  }
  closedir(listing);
  return 0;
}

// Looks the name up from the open directory, so the answer holds even if the directory's path was
// renamed meanwhile.
int PosixHostFiles::StatLinkIn(int dir, const std::string& name, HostFileInfo* info) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  Describe(st, info);
  return 0;
}

int PosixHostFiles::RemoveIn(int dir, const std::string& name) {
  // With flags 0 a subdirectory is refused rather than removed.
  return ErrorOr(unlinkat(dir, name.c_str(), 0));
}

int PosixHostFiles::CurrentDirectory(std::string* path) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return errno;
  *path = buffer;
  return 0;
}

int PosixHostFiles::ChangeDirectory(const std::string& path) {
  return ErrorOr(chdir(path.c_str()));
}

int PosixHostFiles::Truncate(int fd, uint64_t length) {
  // A length beyond the end extends the file with zero bytes; the descriptor's position does not
  // move.
  return ErrorOr(ftruncate(fd, static_cast<off_t>(length)));
}

int PosixHostFiles::RealDirectory(const std::string& path, std::string* real) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return errno;
  struct stat st;
  if (stat(buffer, &st) != 0) return errno;
  // realpath also resolves plain files, so the kind has to be checked separately.
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  *real = buffer;
  return 0;
}

std::string PosixHostFiles::SelfExecutable() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  // readlink adds no terminating zero, so the string is built from the count.
  return std::string(buffer, static_cast<size_t>(n));
}

namespace {
PosixHostFiles posix_host_files;
HostFiles* current_host_files = &posix_host_files;
}  // namespace

HostFiles& Host() { return *current_host_files; }
// The pointer is kept but not owned, so the object must outlive its use here; null brings the
// POSIX one back.
void SetHostFiles(HostFiles* files) {
  current_host_files = files != nullptr ? files : &posix_host_files;
}

std::string HostErrorText(int error) { return strerror(error); }
// ENOTDIR means that a part of the path before the last is no directory, so nothing can exist
// under it.
bool IsNotFoundError(int error) { return error == ENOENT || error == ENOTDIR; }
// EDQUOT is the user's quota running out, which stops a write just as a full disk does.
bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }
bool IsExistsError(int error) { return error == EEXIST; }

}  // namespace dos
