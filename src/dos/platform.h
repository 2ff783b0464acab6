// The DOS platform: the one interface between the door and the host.
//
// The door's services (text streams, directory services, program execution)
// see DOS through this interface and nothing else: handles, DOS paths, DOS
// error numbers, drive numbers. The POSIX implementation (posix_platform.h)
// gives these semantics on a Linux host; tests use a fake that records calls
// and injects failures.
//
// Every operation that can fail returns 0 or a DOS error number (dos_error.h).
// No operation allocates once the platform is made.
#pragma once

#include <cstdint>

namespace dos {

using Handle = int;
constexpr Handle kStdInput = 0;
constexpr Handle kStdOutput = 1;

enum class Access { kRead, kReadWrite };
enum class SeekFrom { kStart, kEnd };

class Platform {
 public:
  virtual ~Platform() = default;

  // Files. Paths are DOS paths (drive letter optional, \ or / separators),
  // resolved against the current drive and directory.
  virtual int Open(const char* path, Access access, Handle* handle) = 0;
  // Creates the file, or cuts an existing one to length 0; opened read-write.
  virtual int Create(const char* path, Handle* handle) = 0;
  // Reads up to `size` bytes; *got = 0 is the end of the file. On the console
  // (handle 0) a read delivers at most one line, ended by CR LF, and never
  // takes bytes beyond that line from the caller. A break makes a read or
  // write that waits on the caller return at once with what it has (0, and
  // *got = 0 when nothing came): look at BreakRequested() after each call.
  virtual int Read(Handle handle, uint8_t* buffer, int size, int* got) = 0;
  // Writes all `size` bytes, or fails with a DOS error number; *written is
  // set either way. Fewer bytes than asked with no error can only follow a
  // break. After a hang-up (SIGHUP) a write to standard output writes
  // nothing and fails with 160: the caller's line counts as gone.
  virtual int Write(Handle handle, const uint8_t* buffer, int size, int* written) = 0;
  virtual int Seek(Handle handle, int32_t offset, SeekFrom from, int32_t* position) = 0;
  // Cuts the file at its current position.
  virtual int Truncate(Handle handle) = 0;
  virtual int Close(Handle handle) = 0;
  // The device-information query: true for a character device.
  virtual bool IsDevice(Handle handle) = 0;
  // Opens the file, creating it empty when it is missing (an existing one
  // is left as it is), and waits until this process holds the only lock on
  // it. Closing the handle, or the end of the process, releases the lock.
  // Doors on several nodes, even on several machines sharing the files,
  // take turns this way.
  // The wait ends on a break or once the caller's input has ended (a
  // hang-up, the idle limit): then nothing is locked and the error is 5.
  virtual int LockFile(const char* path, Handle* handle) = 0;
  // The size and the time of the last change of a file, as its directory
  // entry gives them; *exists false (and 0) when there is no such file.
  struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
  };
  virtual int StampFile(const char* path, FileStamp* stamp);
  // Cuts the last copy of the whole line `line` (with its line end, before
  // any end-of-file mark) out of the file; 0 or an error (2 when the file
  // holds no such line). The caller holds the file's lock.
  virtual int CutLastLine(const char* path, const char* line, int length);
  // The cleanup line this door appended to the list `list` for the file
  // `target` before its work, and what that file was then (a null list
  // forgets it): on every way out of the process (a stop, SIGTERM, a crash)
  // the platform takes the line back when the file was not made, or records
  // the file as made when it was.
  virtual void SettleOnEveryWayOut(const char* list, const char* line, int length,
                                   const char* target, const FileStamp* before) {
    (void)list;
    (void)line;
    (void)length;
    (void)target;
    (void)before;
  }

  // Drives (A = 0) and directories.
  virtual int CurrentDrive() = 0;
  // Makes the drive current when it is mapped; otherwise changes nothing.
  virtual void SelectDrive(int drive) = 0;
  // The current directory of a drive (1 = A, 0 = the current drive), without
  // drive letter and leading backslash; empty for the root. `capacity`
  // includes the terminating zero.
  virtual int GetCurrentDir(int drive, char* out, int capacity) = 0;
  virtual int ChangeDir(const char* path) = 0;
  // As ChangeDir, for a directory that is then emptied: one whose own name
  // is a symbolic link is refused (5), since emptying it would empty the
  // directory the link names. DOS knows no links, so here it is ChangeDir.
  virtual int ChangeDirNotLink(const char* path) { return ChangeDir(path); }
  virtual int MakeDir(const char* path) = 0;
  virtual int RemoveDir(const char* path) = 0;
  // The work directory this process works in (null forgets it): on every
  // way out of the process (a stop, SIGTERM, a crash) the platform empties
  // and removes it itself, with no program started.
  virtual void RemoveOnEveryWayOut(const char* path) { (void)path; }
  // Deletes the directory's files (and, with `remove`, the directory) with
  // the platform's own calls, no program started; a directory that is a
  // link is refused (5). 0 or an error.
  virtual int EmptyDir(const char* path, bool remove) {
    (void)path;
    (void)remove;
    return 0;
  }
  // Whether the directory holds any file.
  virtual bool HoldsFiles(const char* path) {
    (void)path;
    return true;
  }
  // A pass over many paths through the same directories, in which the door
  // changes none of them (the archive search): until EndDirectoryPass each
  // directory on the way is checked once, and what changes meanwhile may be
  // seen only after the pass. Without such checks, it changes nothing.
  virtual void BeginDirectoryPass() {}
  virtual void EndDirectoryPass() {}

  // Programs. Runs the host file that `program` maps to with `tail` as its one
  // argument, the door's environment (with its whole drive map), handles and
  // current directory, and waits. The outcome is not reported. Once the end
  // of the caller's input was read or signalled, or while a break is
  // pending, nothing is started: no one is there to use the program.
  virtual void Execute(const char* program, const char* tail) = 0;

  // The process.
  // The command tail the door was started with (parameters joined by blanks).
  virtual const char* CommandTail() = 0;
  // Installs the door's break and device-failure handling; RestoreHandlers
  // puts back what was there before.
  virtual void InstallHandlers() = 0;
  virtual void RestoreHandlers() = 0;
  // True once a break (Ctrl-C, SIGINT) has been requested.
  virtual bool BreakRequested() = 0;
  // True once the caller's input has ended for good: its end was read, the
  // board signalled the hang-up, or the line shows it hung up (looked at
  // without taking a byte). No answer can come any more, and a write to the
  // caller that fails means the line is gone.
  virtual bool InputEnded() = 0;
  // Direct console output of one byte to standard output, unbuffered; used
  // for the run-time error report.
  virtual void WriteDirect(uint8_t byte) = 0;
  [[noreturn]] virtual void Exit(int code) = 0;

  // For the sysop. The drop file the board names in QUARLO_DROP_FILE (a
  // host path, whatever its name and place), or null to read DORINFO1.DEF
  // in the current directory; OpenHostFile opens such a path for reading.
  virtual const char* DropFileHostPath() { return nullptr; }
  virtual int OpenHostFile(const char* host_path, Handle* handle);
  // The host path a DOS path names, for the sysop's log; 0 or an error.
  virtual int HostPathOf(const char* dos_path, char* out, int capacity);
  // One line (no line end) on standard error, the sysop's log; never where
  // the caller reads.
  virtual void ReportToSysop(const char* line);
};

// The platform the services use. Set once at start-up (or by a test).
Platform& CurrentPlatform();
void SetPlatform(Platform* platform);

}  // namespace dos
