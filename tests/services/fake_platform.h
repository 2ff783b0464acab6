// A DOS platform in memory for the services' and the door's tests: files in
// a map, the caller's input as a string delivered a line at a time as the
// DOS console does, every write recorded, and failures injected on request.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos/platform.h"

namespace quarlo_test {

// Thrown by Exit, so that a test can watch the door stop.
struct FakeExit {
  int code;
};

class FakePlatform final : public dos::Platform {
 public:
  FakePlatform();

  // Files, by upper-cased DOS path as given (no directory logic).
  std::map<std::string, std::string> files;
  // Open/Create of these paths fails with the error given (LockFile too,
  // which opens the file).
  std::map<std::string, int> open_errors;
  // LockFile of these paths fails with the error given; other opens work.
  std::map<std::string, int> lock_errors;
  std::string console_input;  // the caller's keystrokes; CR LF lines
  std::string console_output;
  std::string direct_output;  // the run-time error report
  bool output_is_device = true;
  int write_error = 0;         // every write on handle 1 fails with it
  int short_write_bytes = -1;  // a write on a file handle writes only this many
  int read_error = 0;          // every read of a file fails with it
  bool break_requested = false;
  bool input_ended = false;  // also set once the console input is used up
  std::string tail;
  std::vector<int> output_write_sizes;  // each write request on handle 1
  std::vector<std::string> executed;    // "program|tail"
  int current_drive = 2;
  std::map<int, std::string> current_dirs;  // drive (A = 0) -> dir
  std::set<int> mapped_drives = {2};
  std::set<std::string> dirs;  // existing directories, upper-cased
  std::vector<std::string> log;

  // Faults by position. Every call that can fail (open, create, lock, read,
  // write, seek, truncate, close, the directory calls and the program
  // starts) is named in `calls`, in order, as its kind and its target:
  // "write CON", "read DORINFO1.DEF", "mkdir \\_$LHTMP", "exec  /C ..." (a
  // read on a handle open for writing too is "read-rw", the close of a lock's
  // handle "unlock").
  // The call at index `fail_at` fails once with `fail_error`; with
  // `fail_short` a write there takes half its bytes and reports nothing, as
  // a full disk does, and a program there is not started.
  std::vector<std::string> calls;
  int fail_at = -1;
  int fail_error = 0;
  bool fail_short = false;

  int Open(const char* path, dos::Access access, dos::Handle* handle) override;
  int Create(const char* path, dos::Handle* handle) override;
  int Read(dos::Handle handle, uint8_t* buffer, int size, int* got) override;
  int Write(dos::Handle handle, const uint8_t* buffer, int size, int* written) override;
  int Seek(dos::Handle handle, int32_t offset, dos::SeekFrom from, int32_t* position) override;
  int Truncate(dos::Handle handle) override;
  int Close(dos::Handle handle) override;
  bool IsDevice(dos::Handle handle) override;
  int LockFile(const char* path, dos::Handle* handle) override;
  int CurrentDrive() override { return current_drive; }
  void SelectDrive(int drive) override;
  int GetCurrentDir(int drive, char* out, int capacity) override;
  int ChangeDir(const char* path) override;
  int MakeDir(const char* path) override;
  int RemoveDir(const char* path) override;
  // Plays what the programs make: the archiver writes the archive its tail
  // names, ZIP2EXE the program, COPY copies it and DEL deletes one file.
  void Execute(const char* program, const char* tail) override;
  // From `files`, never failed: the time is the file's count of changes.
  int StampFile(const char* path, FileStamp* stamp) override;
  // On `files`, never failed.
  int CutLastLine(const char* path, const char* line, int length) override;
  // Deletes the files a program made under a bare name (in the work
  // directory), and with `remove` the directory from `dirs`; never fails.
  int EmptyDir(const char* path, bool remove) override;
  std::map<std::string, int64_t> changes;
  const char* CommandTail() override { return tail.c_str(); }
  void InstallHandlers() override { log.push_back("install"); }
  void RestoreHandlers() override { log.push_back("restore"); }
  bool BreakRequested() override { return break_requested; }
  bool InputEnded() override { return input_ended; }
  void WriteDirect(uint8_t byte) override { direct_output.push_back(static_cast<char>(byte)); }
  [[noreturn]] void Exit(int code) override { throw FakeExit{code}; }

  int open_handles() const { return static_cast<int>(handles_.size()); }
  // The DOS path a handle is open on ("CON" for the standard handles).
  std::string HandlePath(dos::Handle handle) const;

 private:
  // Names the call in `calls`; true when it is the one to fail.
  bool Faulted(const std::string& kind, const std::string& target);
  int Fault(const std::string& kind, const std::string& target) {
    return Faulted(kind, target) && !fail_short ? fail_error : 0;
  }

 public:
 private:
  struct OpenFile {
    std::string path;
    size_t position = 0;
    bool read_write = false;
    bool lock = false;  // opened by LockFile
  };
  std::map<dos::Handle, OpenFile> handles_;
  dos::Handle next_handle_ = 5;
  size_t console_pos_ = 0;
};

// Puts a fresh fake in place and resets the services' globals; one a test.
FakePlatform& InstallFakePlatform();

}  // namespace quarlo_test
