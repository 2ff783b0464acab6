/*
 * Walks the ZIP's directory once and sorts its members: those the stub decodes stay as stored,
 * others the ZIP reader can decode are listed for Deflating again, and the first that is encrypted
 * or fits neither ends the plan. Checks for a broken directory and overlapping members follow,
 * then the unpack limit. No member is decoded here; the sizes summed are the directory's declared
 * ones.
 */
#include "sfx/programs/program_plan.h"

#include "archive/programs/progress_lines.h"
#include "archive/programs/unpack_limit.h"
#include "sfx/stub_methods.h"
#include "zip/member_layout.h"
#include "zip/member_reader.h"
#include "zip/methods.h"

namespace sfx {

archive::ExitCode PlanProgram(const zip::ZipArchive& zip, std::vector<zip::Entry>* deflate_again,
                              std::string* problem) {
  // Entries found before a refusal stay in the list, so it counts only with kExitOk.
  deflate_again->clear();
  if (zip.headers_only()) {
    *problem = "the archive has no central directory (it is truncated)";
    return archive::kExitNoArchive;
  }
  uint64_t to_decode = 0;
  zip::DirectoryReader reader(zip);
  zip::Entry entry;
  while (reader.Next(&entry)) {
    if (entry.is_directory()) continue;  // the stub makes no directories
    const std::string member = archive::ShownName(entry.name) + ": ";
    if (entry.encrypted()) {
      *problem = member + "encrypted, which the program cannot extract";
      return archive::kExitMemberProblem;
    }
    if (StubDecodes(entry.method)) continue;
    if (!zip::CanDecode(entry)) {
      const zip::MethodInfo* info = zip::FindMethod(entry.method);
      *problem = member + "unsupported compression method (" +
                 (info != nullptr ? info->name : "Unk:" + std::to_string(entry.method)) + ")";
      return archive::kExitMemberProblem;
    }
    deflate_again->push_back(entry);
    // Two such members of 3 MB and 5 MB make 8 MB; members kept as stored add nothing.
    to_decode += entry.uncompressed_size;
  }
  // The loop also ends when the directory cannot be read on, so only the status shows that every
  // record was seen.
  if (reader.status() != archive::Status::kOk) {
    *problem = archive::StatusText(reader.status());
    return archive::kExitNoArchive;
  }
  archive::Status layout = zip::CheckMembersApart(zip);
  if (layout != archive::Status::kOk) {
    *problem = archive::StatusText(layout);
    return archive::kExitNoArchive;
  }
  // Decoding them is unpacking: the run's limits hold (what the program
  // holds of them is no larger than what is decoded, less Deflate's gain).
  archive::UnpackBudget budget(archive::UnpackLimitMb(), archive::UnpackRatio(), zip.file().Size());
  if (!budget.Take(to_decode)) {
    *problem = budget.Refusal();
    return archive::kExitStopped;
  }
  return archive::kExitOk;
}

}  // namespace sfx
