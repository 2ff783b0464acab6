/*
 * Runs the archive lister from a command line: the arguments are checked, the archive opened, the
 * listing written, and the outcome turned into an exit code.
 */
#include "zip/pkzip_program.h"

#include <string>

#include "dos/caller_output.h"
#include "zip/listing.h"
#include "zip/program_common.h"

namespace zip {

namespace {

constexpr char kProgram[] = "PKZIP";

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: PKZIP -V zipfile");
  out->Line("  -V  list the members of zipfile (\".ZIP\" is added when it has no extension)");
}

// Folds `a` alone to upper case, so `b` must be given in capitals: "-v" matches "-V".
bool SameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    if (x != *b) return false;
  }
  return *a == *b;
}

}  // namespace

int PkzipMain(int argc, char** argv) {
  PrepareProgramOutput();
  dos::CallerOutput out(1);
  int code = kExitOk;
  if (argc < 2) {
    Usage(&out);
    code = kExitUsage;
  } else if (!SameLetters(argv[1], "-V")) {
    // The option is judged before the argument count, so "PKZIP -A" is told that -A is not
    // supported instead of getting the usage.
    out.Line(std::string(kProgram) + ": option " + argv[1] + " is not supported; only -V (list) is");
    code = kExitUsage;
  } else if (argc != 3) {
    Usage(&out);
    code = kExitUsage;
  } else {
    std::string name = WithZipExtension(argv[2]);
    OpenedArchive opened;
    if (!OpenNamedArchive(kProgram, name, &opened, &out)) {
      code = kExitNoArchive;
    } else if (WriteListing(kProgram, name, opened.archive, &out) != Status::kOk) {
      code = kExitMemberProblem;
    }
  }
  // Lost output outranks whatever code was set above.
  if (!out.Flush()) return kExitOutputFailed;
  return code;
}

}  // namespace zip
