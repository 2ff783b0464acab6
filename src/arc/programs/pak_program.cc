/*
 * Turns a PAK command line into a pack request and leaves the packing itself to archive::PackMain.
 * The kPak table gives that function the usage text, the parser and the short-name assignment.
 * Parse fills the request with the archive's name, the filespecs and an ArcMembers, which passes
 * each member on to an ArcWriter and reports its sizes and method back.
 */
#include "arc/programs/pak_program.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arc/arc_writer.h"
#include "archive/dos_names.h"
#include "archive/programs/archive_name.h"
#include "archive/programs/pack_loop.h"
#include "dos/ascii_case.h"

namespace arc {

namespace {

constexpr const char* kUsage[] = {
    "Usage: PAK A [/WA] [/C] archive [filespec...]",
    "  A    add every plain file of the current directory (or those the filespecs",
    "       match) to a new archive, replacing an archive of that name",
    "  /WA  take all files (the default)",
    "  /C   the ARC-compatible form (\".ARC\" is then the default extension)",
};

// The members each in the method of `methods` that makes it smallest.
class ArcMembers : public archive::MemberWriter {
 public:
  explicit ArcMembers(MethodSet methods) : methods_(methods) {}
  // Must run before Add or Finish, which use writer_ without checking that it is set.
  void Start(archive::RewritableOutput* out) override { writer_.emplace(out, methods_); }
  archive::Status Add(archive::InputSource* source, const archive::InputFile& file,
                      archive::AddedMember* added) override {
    MemberPlan plan;
    archive::Status status = writer_->Add(source, file.size, file.stored_name, file.stamp, &plan);
    *added = {plan.original_size, plan.packed_size, MethodName(plan.method)};
    return status;
  }
  void Finish() override { writer_->Finish(); }

 private:
  MethodSet methods_;
  std::optional<ArcWriter> writer_;
};

// Returns an empty string on success, otherwise the message saying what is wrong.
std::string Parse(int argc, char** argv, archive::PackRequest* request) {
  bool arc_form = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "/" or "-" counts as a word, not an option.
    if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
      std::string_view option = arg.substr(1);
      if (dos::SameIgnoringCase(option, "C")) {
        arc_form = true;
      } else if (!dos::SameIgnoringCase(option, "WA")) {
        return "option " + std::string(arg) + " is not supported";
      }
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.empty()) return "no command";
  if (!dos::SameIgnoringCase(words[0], "A"))
    return "command " + words[0] + " is not supported; only A (add) is";
  if (words.size() < 2) return "no archive named";
  // Chosen only after all arguments are read, so /C works even behind the archive's name.
  request->archive = archive::WithDefaultExtension(words[1], arc_form ? "ARC" : "PAK");
  // With just two words this range is empty, and so are the filespecs.
  request->filespecs.assign(words.begin() + 2, words.end());
  // /C keeps to the methods every ARC reader takes.
  request->writer =
      std::make_unique<ArcMembers>(arc_form ? MethodSet::kEveryArcReader : MethodSet::kPak);
  return "";
}

constexpr archive::PackProgram kPak = {"PAK", kUsage, Parse, archive::AssignShortNames};

}  // namespace

int PakMain(int argc, char** argv) { return archive::PackMain(kPak, argc, argv); }

}  // namespace arc
