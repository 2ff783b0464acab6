#include "actions/work_dir.h"

#include "actions/command_runner.h"
#include "door/door_state.h"
#include "dos/file_lock.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/text_stream.h"

namespace {

constexpr const char* kWorkDir = "\\_$LHTMP";
// Beside the work directory, on the same drive; it holds nothing. Only the
// lock on it matters, and a crash releases that.
constexpr const char* kWorkLock = dos::kWorkLockName;

dos::Handle WorkLock = -1;

void ReleaseWorkLock() {
  if (WorkLock >= 0) {
    dos::CurrentPlatform().Close(WorkLock);
    WorkLock = -1;
  }
}

}  // namespace

void WaitForWorkLock() {
  if (WorkLock >= 0) return;
  dos::Platform& os = dos::CurrentPlatform();
  if (os.LockFile(kWorkLock, &WorkLock) == 0) return;
  // Without the lock (a read-only root, say) the conversion goes on as a
  // single door would; a caller gone meanwhile gets nothing made.
  WorkLock = -1;
  if (os.InputEnded() || InputEnded(StandardInput)) StopDoor(0);
}

void MakeWorkDir() {
  WaitForWorkLock();
  MakeDir(kWorkDir);
  if (PendingError == 0) dos::CurrentPlatform().RemoveOnEveryWayOut(kWorkDir);
}

// Someone else's link of the name would have the clearing empty the
// directory it names (a file area, the door's own).
void EnterWorkDir() {
  ChangeDirNotLink(kWorkDir);
  if (PendingError == 0) dos::CurrentPlatform().RemoveOnEveryWayOut(kWorkDir);
}

void LeaveWorkDir() { ChangeDir(Door.StartDir.view()); }

void RemoveWorkDir() {
  dos::Platform& os = dos::CurrentPlatform();
  RemoveDir(kWorkDir);
  if (PendingError != 0 && os.EmptyDir(kWorkDir, true) == 0) TakeIoResult();
  // Forgotten before the lock goes: once another door holds it, the
  // directory is that door's.
  os.RemoveOnEveryWayOut(nullptr);
  ReleaseWorkLock();
}

void ClearStaleWorkDir() { SetIoError(dos::CurrentPlatform().EmptyDir(kWorkDir, true)); }

void ClearWorkDir(ClearForm form) {
  CommandTail tail;
  if (form == ClearForm::kFull) {
    tail.Set(" /C ECHO Y >Y");
    RunTail(tail);
  }
  tail.Set(" /C ECHO Y|DEL *.* >NUL");
  RunTail(tail);
}

bool WorkDirHoldsFiles() { return dos::CurrentPlatform().HoldsFiles("."); }
