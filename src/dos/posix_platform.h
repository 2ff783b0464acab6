// The DOS platform on a POSIX host.
//
// Drives come from the environment (drive_map.h); handles are file
// descriptors; standard input is read as DOS console input (a line at a time,
// CR LF line ends, never past the caller's line, echoed and edited as DOS
// does); SIGINT becomes a break, SIGHUP the end of standard input and of the
// caller's line, SIGTERM ends the door at once, SIGPIPE is ignored. The
// host's current directory always follows the DOS current directory, so that
// a program started by the door inherits it, and the program's environment
// carries the whole drive map.
#pragma once

#include <string>
#include <vector>

#include "dos/console_input.h"
#include "dos/drive_map.h"
#include "dos/platform.h"
#include "dos/signals.h"

namespace dos {

class PosixPlatform final : public Platform {
 public:
  // Maps the drives, takes the current drive and directory from the host's
  // current directory and joins the parameters into the command tail.
  // Returns false with a set-up message in *error when the drive map is
  // wrong or the door was started outside every mapped drive.
  bool Start(int argc, char** argv, std::string* error);
  // Puts the caller's terminal (standard input, when it is one) into the
  // door's mode until the door ends (terminal_mode.h).
  void TakeTerminal();

  int Open(const char* path, Access access, Handle* handle) override;
  int Create(const char* path, Handle* handle) override;
  int Read(Handle handle, uint8_t* buffer, int size, int* got) override;
  int Write(Handle handle, const uint8_t* buffer, int size, int* written) override;
  int Seek(Handle handle, int32_t offset, SeekFrom from, int32_t* position) override;
  int Truncate(Handle handle) override;
  int Close(Handle handle) override;
  bool IsDevice(Handle handle) override;
  int LockFile(const char* path, Handle* handle) override;  // file_lock.cc
  int StampFile(const char* path, FileStamp* stamp) override;
  int CutLastLine(const char* path, const char* line, int length) override;
  void SettleOnEveryWayOut(const char* list, const char* line, int length, const char* target,
                           const FileStamp* before) override;
  int CurrentDrive() override;
  void SelectDrive(int drive) override;
  int GetCurrentDir(int drive, char* out, int capacity) override;
  int ChangeDir(const char* path) override;
  int ChangeDirNotLink(const char* path) override;
  int MakeDir(const char* path) override;
  int RemoveDir(const char* path) override;
  void RemoveOnEveryWayOut(const char* path) override;
  int EmptyDir(const char* path, bool remove) override;
  bool HoldsFiles(const char* path) override;
  void BeginDirectoryPass() override;
  void EndDirectoryPass() override;
  void Execute(const char* program, const char* tail) override;
  const char* CommandTail() override;
  void InstallHandlers() override;
  void RestoreHandlers() override;
  bool BreakRequested() override;
  bool InputEnded() override;
  void WriteDirect(uint8_t byte) override;
  [[noreturn]] void Exit(int code) override;
  const char* DropFileHostPath() override;
  int OpenHostFile(const char* host_path, Handle* handle) override;
  int HostPathOf(const char* dos_path, char* out, int capacity) override;
  void ReportToSysop(const char* line) override;

  DriveMap& drives() { return drives_; }

 private:
  // Moves the host's current directory to the DOS current directory of the
  // current drive, so that a program started next inherits it.
  int FollowCurrentDir();
  // The environment of a program the door starts: the door's own, with
  // QUARLO_DRIVE_<letter> set for every mapped drive and no other.
  void MakeProgramEnvironment();

  DriveMap drives_;
  std::string tail_;
  std::string drop_file_;  // QUARLO_DROP_FILE made absolute; empty when unset
  std::vector<std::string> program_environment_;
  int telnet_named_ = -1;  // the caller's line as the environment names it
  std::vector<char*> program_envp_;
  ConsoleInput console_{kStdInput};
  SignalHandlers handlers_;
};

}  // namespace dos
