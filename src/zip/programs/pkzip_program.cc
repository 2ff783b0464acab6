/*
 * Accepts one form of command line, -V and a zipfile, and passes the opened archive to
 * WriteListing. Wrong usage, an archive that cannot be opened and a listing that ends in a problem
 * each get their own exit code.
 */
#include "zip/programs/pkzip_program.h"

#include <string>

#include "archive/programs/archive_name.h"
#include "archive/programs/exit_codes.h"
#include "dos/ascii_case.h"
#include "dos/caller_output.h"
#include "dos/program_start.h"
#include "zip/programs/listing.h"
#include "zip/programs/named_archive.h"

namespace zip {

namespace {

constexpr char kProgram[] = "PKZIP";

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: PKZIP -V zipfile");
  out->Line("  -V  list the members of zipfile (\".ZIP\" is added when it has no extension)");
}

}  // namespace

int PkzipMain(int argc, char** argv) {
  dos::IgnoreBrokenPipe();
  dos::CallerOutput out(1);
  int code = archive::kExitOk;
  if (argc < 2) {
    Usage(&out);
    // The option is judged before the argument count, so an unsupported one is named even when the
    // zipfile is missing, while "-V" alone gets the usage text.
    code = archive::kExitUsage;
  } else if (!dos::SameIgnoringCase(argv[1], "-V")) {
    out.Line(std::string(kProgram) + ": option " + argv[1] +
             " is not supported; only -V (list) is");
    code = archive::kExitUsage;
  } else if (argc != 3) {
    Usage(&out);
    code = archive::kExitUsage;
  } else {
    std::string name = archive::WithDefaultExtension(argv[2], "ZIP");
    OpenedArchive opened;
    if (!OpenNamedArchive(kProgram, name, &opened, &out)) {
      code = archive::kExitNoArchive;
    } else if (WriteListing(kProgram, name, opened.archive, &out) != archive::Status::kOk) {
      code = archive::kExitMemberProblem;
    }
  }
  // Reached on every path, so failed output replaces any other code.
  if (!out.Flush()) return archive::kExitOutputFailed;
  return code;
}

}  // namespace zip
