// The archive being written: bytes go to a temporary file beside the
// target, which Commit renames over it once the archive is whole. An
// output destroyed without Commit leaves the target as it was.
#pragma once

#include <string>

#include "archive/rewritable_output.h"
#include "dos/replacing_file.h"

namespace archive {

class ArchiveOutput : public RewritableOutput {
 public:
  // False with error() set when the temporary file cannot be made.
  bool Create(const std::string& host_target) { return file_.Create(host_target); }
  using Durability = dos::ReplacingFile::Durability;
  // Flushes, makes the bytes durable unless told otherwise, and renames;
  // false on any failure, the temporary file then removed.
  bool Commit(Durability durability = Durability::kSynced);
  void Abandon() { file_.Abandon(); }
  // The errno of the first failure.
  int error() const { return file_.error(); }
  // From a host file the bytes are copied by the host (dos/file_copy.h).
  Status PutFrom(ArchiveFile& file, uint64_t offset, uint64_t n) override;
  bool Patch(uint64_t offset, const uint8_t* data, size_t n) override;
  bool CutBack(uint64_t size) override;

 protected:
  bool Deliver(const uint8_t* data, size_t n) override { return file_.Write(data, n); }

 private:
  dos::ReplacingFile file_;
};

}  // namespace archive
