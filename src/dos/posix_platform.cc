#include "dos/posix_platform.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dos/caller_line.h"
#include "dos/caller_translation.h"
#include "dos/descriptors.h"
#include "dos/dos_error.h"
#include "dos/idle_limit.h"
#include "dos/open_without_waiting.h"
#include "dos/pending_line.h"
#include "dos/program_start.h"
#include "dos/run_program.h"
#include "dos/sysop_log.h"
#include "dos/telnet_line.h"
#include "dos/terminal_mode.h"
#include "dos/work_directory.h"
#include "dos/write_all.h"

namespace dos {

namespace {

// Waits until the caller's line takes more. False when a hang-up (or, with
// `break_ends_wait`, a break) came first or had come before: the signals are
// let through only inside the wait, so one arriving just before it cannot be
// missed. A line that takes nothing for the idle limit is a caller who
// stopped reading (a suspended client, a connection dead without a word):
// that counts as a hang-up, as it does while a program writes.
bool WaitUntilWritable(Handle handle, bool break_ends_wait) {
  sigset_t held;
  sigset_t previous;
  HeldSignals(&held);
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  const int limit_ms = IdleLimitMilliseconds();
  const long started_ms = MonotonicMilliseconds();
  bool writable = false;
  for (;;) {
    if ((break_ends_wait && BreakSignalled()) || HangupSignalled()) break;
    struct timespec left = {};
    if (limit_ms >= 0) {
      const long waited_ms = MonotonicMilliseconds() - started_ms;
      if (waited_ms >= limit_ms) {
        LogForSysop("quarlo: the caller's line took no output " + IdleLimitText() +
                    ": the call counts as ended");
        NoteHangup();
        break;
      }
      const long left_ms = limit_ms - waited_ms;
      left = {static_cast<time_t>(left_ms / 1000), static_cast<long>(left_ms % 1000) * 1000000L};
    }
    struct pollfd wanted = {handle, POLLOUT, 0};
    const int ready = ppoll(&wanted, 1, limit_ms >= 0 ? &left : nullptr, &previous);
    if (ready > 0 || (ready < 0 && errno != EINTR)) {
      // Ready, or an error that the write itself reports.
      writable = true;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return writable;
}

// Set once the caller's line has refused a write that cannot wait (a
// terminal does; a socket, a pipe or /dev/null takes one), so that it is
// not asked again. Only a cost rides on it: a line that takes them after
// all is written the waiting way.
bool g_line_refuses_nowait = false;

// Writes what the line takes at once, and never waits: a signal that comes
// after the look at the flags leaves no write blocked on a caller who
// stopped reading, and is seen at the next write. A write of one call
// instead of the four of a wait and a write. -1 with errno EAGAIN when the
// line is full or takes no such writes.
ssize_t WriteWithoutWaiting(Handle handle, const uint8_t* bytes, int size) {
  if (!g_line_refuses_nowait) {
    struct iovec piece = {const_cast<uint8_t*>(bytes), static_cast<size_t>(size)};
    const ssize_t n = pwritev2(handle, &piece, 1, -1, RWF_NOWAIT);
    if (n > 0 || (n < 0 && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)) return n;
    if (n < 0) g_line_refuses_nowait = true;
  }
  errno = EAGAIN;
  return -1;
}

// DOS hands a program at most 127 characters of command tail.
constexpr size_t kCommandTailMax = 127;
// Opens `host` above the standard handles (descriptors.h).
//
// Only regular files are served. A FIFO, socket or device put in a file
// area (or as FILES.BBS, DORINFO1.DEF) is refused like a directory; it is
// opened without blocking first, as opening a FIFO waits for a writer.
int OpenHost(const char* host, int flags, Request request, Handle* handle) {
  int fd;
  if (int error = OpenRegularFile(host, flags, 0666, &fd); error != 0) {
    return DosErrorFromErrno(error, request);
  }
  if (int error = MoveAtLeast(&fd, kFirstFileHandle); error != 0) {
    return DosErrorFromErrno(error, request);
  }
  *handle = fd;
  return 0;
}

bool SameFile(const struct stat& a, const char* host) {
  struct stat b;
  return stat(host, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool PosixPlatform::Start(int argc, char** argv, std::string* error) {
  // A board that writes a drop file per node names it; a relative name is
  // taken from the directory the door is started in.
  if (const char* drop = getenv("QUARLO_DROP_FILE"); drop != nullptr && *drop != 0) {
    drop_file_ = drop;
    char start[PATH_MAX];
    if (drop[0] != '/' && getcwd(start, sizeof start) != nullptr) {
      drop_file_ = std::string(start) + "/" + drop_file_;
    }
  }
  if (!StartDriveMap(&drives_, error)) return false;
  if (drop_file_.empty()) {
    char start[PATH_MAX];
    NameLogNode(getcwd(start, sizeof start) != nullptr ? std::string(start) + "/DORINFO1.DEF"
                                                       : "DORINFO1.DEF");
  } else {
    NameLogNode(drop_file_);
  }
  // Named for the programs the door starts, before their environment is
  // made: the caller's line, and the door that an idle caller ends.
  StartCallerTranslation();
  NameCallerLine();
  NameTheDoor();
  FollowCurrentDir();
  tail_ = JoinArguments(argc, argv);
  if (tail_.size() > kCommandTailMax) tail_.resize(kCommandTailMax);
  MakeProgramEnvironment();
  return true;
}

void PosixPlatform::MakeProgramEnvironment() {
  telnet_named_ = CallerTelnet().NameForPrograms();
  program_environment_.clear();
  static const std::string kPrefix = "QUARLO_DRIVE_";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, kPrefix.size()) != kPrefix) {
      program_environment_.emplace_back(*entry);
    }
  }
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drives_.IsMapped(d)) continue;
    program_environment_.push_back(kPrefix + static_cast<char>('A' + d) + "=" + drives_.Root(d));
  }
  program_envp_.clear();
  for (std::string& entry : program_environment_) program_envp_.push_back(entry.data());
  program_envp_.push_back(nullptr);
}

void PosixPlatform::TakeTerminal() {
  EnterRawTerminal(kStdInput);
  // Only a caller's line is a telnet server's (never the sysop's terminal
  // under --check).
  CallerTelnet().Start(kStdInput);
}

int PosixPlatform::FollowCurrentDir() {
  char host[kHostPathMax];
  const int error = drives_.HostCurrentDir(host);
  if (error != 0) return error;
  if (chdir(host) != 0) return DosErrorFromErrno(errno, Request::kChangeDir);
  return 0;
}

int PosixPlatform::Open(const char* path, Access access, Handle* handle) {
  char host[kHostPathMax];
  bool absent = false;
  const int error = drives_.Resolve(path, host, &absent);
  if (error != 0) return error;
  // The directory's names, read or checked just now, have none by that name.
  if (absent) return kFileNotFound;
  return OpenHost(host, access == Access::kRead ? O_RDONLY : O_RDWR, Request::kOpen, handle);
}

void PosixPlatform::BeginDirectoryPass() { drives_.directory_cache()->BeginPass(); }
void PosixPlatform::EndDirectoryPass() { drives_.directory_cache()->EndPass(); }

int PosixPlatform::Create(const char* path, Handle* handle) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  return OpenHost(host, O_CREAT | O_TRUNC | O_RDWR, Request::kCreate, handle);
}

int PosixPlatform::Read(Handle handle, uint8_t* buffer, int size, int* got) {
  // Standard input is the console even when it is a regular file, so that a
  // program started by the door finds its offset just past the lines read.
  if (handle == kStdInput) return console_.Read(buffer, size, got);
  *got = 0;
  for (;;) {
    const ssize_t n = read(handle, buffer, size);
    if (n >= 0) {
      *got = static_cast<int>(n);
      return 0;
    }
    if (errno != EINTR) return DosErrorFromErrno(errno, Request::kRead);
    if (BreakSignalled()) return 0;
  }
}

namespace {

// Writes the bytes as they are (after any translation for the caller).
int WriteOut(Handle handle, const uint8_t* buffer, int size, int* written) {
  // After a hang-up the caller's line counts as gone, even where the board
  // keeps it open: nothing more goes to it, so no write can hang on a caller
  // who stopped reading.
  const bool caller = handle == kStdOutput;
  int done = 0;
  while (done < size) {
    if (caller) {
      if (HangupSignalled()) {
        *written = done;
        return kWriteFault;
      }
      if (BreakSignalled()) break;  // the door stops at its next request
      const ssize_t n = WriteWithoutWaiting(handle, buffer + done, size - done);
      if (n > 0) {
        done += static_cast<int>(n);
        continue;
      }
      if (errno != EAGAIN && errno != EINTR) {
        *written = done;
        return DosErrorFromErrno(errno, Request::kWrite);
      }
      if (!WaitUntilWritable(handle, /*break_ends_wait=*/true)) {
        *written = done;
        if (HangupSignalled()) return kWriteFault;
        break;  // a break: the door stops at its next request
      }
    }
    const ssize_t n = write(handle, buffer + done, size - done);
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n == 0) break;  // a short write: the caller decides what it means
    if (errno == EINTR || errno == EAGAIN) {
      if (caller) continue;  // the wait above looks at what came
      if (BreakSignalled()) break;
      if (errno == EAGAIN) {
        // A non-blocking descriptor shared with the board: wait until it takes more.
        struct pollfd wanted = {handle, POLLOUT, 0};
        poll(&wanted, 1, -1);
      }
      continue;
    }
    *written = done;
    return DosErrorFromErrno(errno, Request::kWrite);
  }
  *written = done;
  return 0;
}

}  // namespace

int PosixPlatform::Write(Handle handle, const uint8_t* buffer, int size, int* written) {
  CallerTranslation& translation = CallerTranslationFor(kStdOutput);
  if (handle != kStdOutput || !translation.active()) return WriteOut(handle, buffer, size, written);
  // What reaches the caller is the translation; what counts as written is
  // the door's own bytes.
  constexpr int kChunk = 512;
  uint8_t out[kChunk * CallerTranslation::kMaxGrowth];
  int done = 0;
  while (done < size) {
    const int take = size - done < kChunk ? size - done : kChunk;
    const int made = static_cast<int>(translation.Translate(buffer + done, take, out));
    int sent = 0;
    const int error = WriteOut(handle, out, made, &sent);
    if (error != 0 || sent < made) {
      *written = done;
      return error;
    }
    done += take;
  }
  *written = done;
  return 0;
}

int PosixPlatform::Seek(Handle handle, int32_t offset, SeekFrom from, int32_t* position) {
  const off_t at = lseek(handle, offset, from == SeekFrom::kStart ? SEEK_SET : SEEK_END);
  if (at < 0) return DosErrorFromErrno(errno, Request::kSeek);
  *position = at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at);
  return 0;
}

int PosixPlatform::Truncate(Handle handle) {
  const off_t at = lseek(handle, 0, SEEK_CUR);
  if (at < 0) return DosErrorFromErrno(errno, Request::kSeek);
  if (ftruncate(handle, at) != 0) return DosErrorFromErrno(errno, Request::kWrite);
  return 0;
}

int PosixPlatform::Close(Handle handle) {
  if (handle >= 0 && handle < kFirstFileHandle) return 0;
  // Linux frees the descriptor even when close is interrupted.
  if (close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno, Request::kClose);
  return 0;
}

bool PosixPlatform::IsDevice(Handle handle) {
  struct stat st;
  return !(fstat(handle, &st) == 0 && S_ISREG(st.st_mode));
}

int PosixPlatform::CurrentDrive() { return drives_.current_drive(); }

void PosixPlatform::SelectDrive(int drive) {
  if (drives_.SelectDrive(drive)) FollowCurrentDir();
}

int PosixPlatform::GetCurrentDir(int drive, char* out, int capacity) {
  if (capacity > 0) out[0] = '\0';
  const int d = drive == 0 ? drives_.current_drive() : drive - 1;
  if (!drives_.IsMapped(d)) return kInvalidDrive;
  if (capacity <= 0) return 0;
  const char* text = drives_.CurrentDir(d);
  size_t n = strlen(text);
  if (n > static_cast<size_t>(capacity - 1)) n = capacity - 1;
  memcpy(out, text, n);
  out[n] = '\0';
  return 0;
}

int PosixPlatform::ChangeDir(const char* path) {
  const int error = drives_.ChangeDir(path);
  if (error != 0) return error;
  return FollowCurrentDir();
}

int PosixPlatform::ChangeDirNotLink(const char* path) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  struct stat own;
  if (lstat(host, &own) == 0 && S_ISLNK(own.st_mode)) return kAccessDenied;
  return ChangeDir(path);
}

int PosixPlatform::MakeDir(const char* path) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  if (mkdir(host, 0777) != 0) return DosErrorFromErrno(errno, Request::kMakeDir);
  return 0;
}

int PosixPlatform::RemoveDir(const char* path) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  struct stat target;
  if (stat(host, &target) != 0) return DosErrorFromErrno(errno, Request::kRemoveDir);
  // DOS refuses to remove the current directory of any drive, which the host
  // would allow. (A drive's root is always either a current directory or
  // holds one, so it is never removed either.)
  for (int d = 0; d < kDriveCount; ++d) {
    char current[kHostPathMax];
    if (drives_.HostCurrentDir(d, current) == 0 && SameFile(target, current)) {
      return kCurrentDirectory;
    }
  }
  if (rmdir(host) != 0) return DosErrorFromErrno(errno, Request::kRemoveDir);
  return 0;
}

void PosixPlatform::RemoveOnEveryWayOut(const char* path) {
  char host[kHostPathMax];
  NoteWorkDirectory(path != nullptr && drives_.Resolve(path, host) == 0 ? host : nullptr);
}

int PosixPlatform::EmptyDir(const char* path, bool remove) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  const int failed = EmptyHostDirectory(host, remove);
  if (failed == ENOENT) return kPathNotFound;
  return failed == 0 ? 0 : kAccessDenied;
}

bool PosixPlatform::HoldsFiles(const char* path) {
  char host[kHostPathMax];
  return drives_.Resolve(path, host) != 0 || HostDirectoryHoldsFiles(host);
}

int PosixPlatform::StampFile(const char* path, FileStamp* stamp) {
  *stamp = FileStamp();
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error == kPathNotFound) return 0;
  if (error != 0) return error;
  struct stat st;
  if (lstat(host, &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? 0 : DosErrorFromErrno(errno, Request::kOpen);
  }
  stamp->exists = true;
  stamp->size = st.st_size;
  stamp->modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return 0;
}

int PosixPlatform::CutLastLine(const char* path, const char* line, int length) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  const int fd = open(host, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return DosErrorFromErrno(errno, Request::kOpen);
  const int failed = dos::CutLastLine(fd, line, length);
  close(fd);
  if (failed == ENOENT) return kFileNotFound;
  return failed == 0 ? 0 : DosErrorFromErrno(failed, Request::kWrite);
}

void PosixPlatform::SettleOnEveryWayOut(const char* list, const char* line, int length,
                                        const char* target, const FileStamp* before) {
  char list_host[kHostPathMax];
  char target_host[kHostPathMax];
  if (list == nullptr || drives_.Resolve(list, list_host) != 0 ||
      drives_.Resolve(target, target_host) != 0) {
    NotePendingLine(nullptr, nullptr, 0, nullptr, false, 0, 0);
    return;
  }
  NotePendingLine(list_host, line, length, target_host, before->exists, before->size,
                  before->modified);
}

void PosixPlatform::Execute(const char* program, const char* tail) {
  // Only what was seen counts here, never a look at the line: input that a
  // script closed right after its last line still runs the program it asks for.
  if (console_.at_end() || HangupSignalled() || BreakSignalled()) return;
  char host[kHostPathMax];
  if (drives_.Resolve(program, host) != 0) return;
  // A line found to speak telnet after the start, or whose echo changed
  // sides, is named for the program.
  if (CallerTelnet().NameForPrograms() != telnet_named_) MakeProgramEnvironment();
  RunProgram(host, tail, program_envp_.data());
}

const char* PosixPlatform::CommandTail() { return tail_.c_str(); }

void PosixPlatform::InstallHandlers() { handlers_.Install(); }

void PosixPlatform::RestoreHandlers() { handlers_.Restore(); }

bool PosixPlatform::BreakRequested() { return BreakSignalled(); }

bool PosixPlatform::InputEnded() { return HangupSignalled() || console_.HungUp(); }

void PosixPlatform::WriteDirect(uint8_t byte) {
  uint8_t out[CallerTranslation::kMaxGrowth];
  const size_t made = CallerTranslationFor(kStdOutput).Translate(&byte, 1, out);
  // Only a hang-up ends the report early: a break must not cut it short.
  for (size_t i = 0; i < made; ++i) {
    bool sent = false;
    while (!sent && WaitUntilWritable(kStdOutput, /*break_ends_wait=*/false)) {
      const ssize_t n = write(kStdOutput, &out[i], 1);
      sent = n == 1;
      if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
    if (!sent) return;
  }
}

void PosixPlatform::Exit(int code) {
  SettlePendingLineNow();
  RemoveWorkDirectoryNow();
  RestoreTerminal();
  _exit(code & 0xFF);
}

const char* PosixPlatform::DropFileHostPath() {
  return drop_file_.empty() ? nullptr : drop_file_.c_str();
}

int PosixPlatform::OpenHostFile(const char* host_path, Handle* handle) {
  return OpenHost(host_path, O_RDONLY, Request::kOpen, handle);
}

int PosixPlatform::HostPathOf(const char* dos_path, char* out, int capacity) {
  char host[kHostPathMax];
  const int error = drives_.Resolve(dos_path, host);
  if (error != 0) return error;
  if (strlen(host) >= static_cast<size_t>(capacity)) return kPathNotFound;
  strcpy(out, host);
  return 0;
}

void PosixPlatform::ReportToSysop(const char* line) { LogForSysop(line); }

}  // namespace dos
