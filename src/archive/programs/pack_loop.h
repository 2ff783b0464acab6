// The frame of a writer program (PAK, LHARC): the one loop that packs the
// plain files of the current directory into a new archive, and the start
// and end of the program around it. A writer program is a MemberWriter for
// its format and a PackProgram row that names it, reads its command line
// and gives its name rule; the loop does the rest, the same way for each:
// the archive's DOS path mapped, the files collected and checked against
// the unpack limit, the archive written under a temporary name, each member
// read through a StoppableSource with its progress line, every failure
// worded once, and the archive renamed into place only when whole.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/input_source.h"
#include "archive/programs/input_files.h"
#include "archive/rewritable_output.h"
#include "archive/status.h"

namespace archive {

// What a member writer tells of a member it added, for the progress line.
struct AddedMember {
  uint64_t original_size = 0;
  uint64_t packed_size = 0;
  std::string_view method;  // as the progress line names it; static text
};

// One format's writer, as the loop drives it: Start once, Add for each
// member in order, Finish after the last.
class MemberWriter {
 public:
  virtual ~MemberWriter() = default;
  // The archive the members go into.
  virtual void Start(RewritableOutput* out) = 0;
  // Adds `file` (its stored name and stamp) read from `source`. kOk with
  // *added filled in; kReadError, kChanged, kTooLarge or kWriteError.
  virtual Status Add(InputSource* source, const InputFile& file, AddedMember* added) = 0;
  // The archive's end mark.
  virtual void Finish() = 0;
};

// What a writer program's command line asked for.
struct PackRequest {
  std::string archive;                 // the DOS path, its default extension added
  std::vector<std::string> filespecs;  // the files to take; none: every file
  std::unique_ptr<MemberWriter> writer;
};

struct PackProgram {
  const char* name;  // "LHARC": begins each line the program says of itself
  std::span<const char* const> usage;
  // Reads the command line into *request; the problem, or "" when it
  // makes sense.
  std::string (*parse)(int argc, char** argv, PackRequest* request);
  NameRule names;
};

// The whole program: its exit code (archive/programs/exit_codes.h).
int PackMain(const PackProgram& program, int argc, char** argv);

}  // namespace archive
