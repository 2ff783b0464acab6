#include "archive/archive_output.h"

namespace archive {

bool ArchiveOutput::Commit() {
  if (!Flush()) {
    file_.Abandon();
    return false;
  }
  return file_.Commit();
}

}  // namespace archive
