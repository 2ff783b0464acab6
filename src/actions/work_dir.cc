#include "actions/work_dir.h"

#include "actions/command_runner.h"
#include "door/door_state.h"
#include "dos/file_lock.h"
#include "dos/platform.h"
#include "services/process.h"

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

void MakeWorkDir() {
  // Without the lock (a read-only root, say) the conversion goes on as a
  // single door would.
  if (WorkLock < 0 && dos::CurrentPlatform().LockFile(kWorkLock, &WorkLock) != 0) WorkLock = -1;
  MakeDir(kWorkDir);
}

// Someone else's link of the name would have the clearing empty the
// directory it names (a file area, the door's own).
void EnterWorkDir() { ChangeDirNotLink(kWorkDir); }

void LeaveWorkDir() { ChangeDir(Door.StartDir.view()); }

void RemoveWorkDir() {
  RemoveDir(kWorkDir);
  ReleaseWorkLock();
}

void ClearWorkDir(ClearForm form) {
  CommandTail tail;
  if (form == ClearForm::kFull) {
    tail.Set(" /C ECHO Y >Y");
    RunTail(tail);
  }
  tail.Set(" /C ECHO Y|DEL *.* >NUL");
  RunTail(tail);
}
