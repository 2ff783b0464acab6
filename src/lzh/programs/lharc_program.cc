/*
 * Supplies the LHARC command line and member format to the shared packing loop. LharcMain passes
 * PackMain the kLharc table, whose Parse checks the words and fills a PackRequest with the archive
 * name and an LzhMembers writer. That writer turns each input file into a WriteMember call on the
 * output it was given at Start.
 */
#include "lzh/programs/lharc_program.h"

#include <memory>
#include <string>
#include <vector>

#include "archive/dos_names.h"
#include "archive/programs/archive_name.h"
#include "archive/programs/pack_loop.h"
#include "dos/ascii_case.h"
#include "lzh/lzh_format.h"
#include "lzh/member_writer.h"

namespace lzh {

namespace {

constexpr const char* kUsage[] = {
    "Usage: LHARC a [/m] archive",
    "  a   pack every plain file of the current directory into a new archive,",
    "      replacing an archive of that name (\".LZH\" is added when it has no extension)",
    "  /m  ask no questions (LHARC never asks)",
};

// The members packed with -lh5-, or stored where that does not make them
// smaller.
class LzhMembers : public archive::MemberWriter {
 public:
  // Must come before Add and Finish, which both use out_ unchecked.
  void Start(archive::RewritableOutput* out) override { out_ = out; }
  archive::Status Add(archive::InputSource* source, const archive::InputFile& file,
                      archive::AddedMember* added) override {
    MemberInfo info{file.stored_name, file.size, file.stamp.date, file.stamp.time};
    MemberOutcome outcome = WriteMember(source, info, out_);
    *added = {outcome.original_size, outcome.packed_size,
              outcome.stored ? kMethodStored : kMethodLh5};
    // After a failure *added holds sizes of 0 and kMethodLh5, so only the status tells that the
    // member is bad.
    return outcome.status;
  }
  void Finish() override { WriteArchiveEnd(out_); }

 private:
  archive::RewritableOutput* out_ = nullptr;
};

// Returns a complaint as text when the words are refused; *request is touched only after every
// check has passed.
std::string Parse(int argc, char** argv, archive::PackRequest* request) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Options may stand anywhere among the words, and a lone "/" or "-" counts as a word.
    if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
      std::string_view option = arg.substr(1);
      // /m, with or without LHA's level digit, asks for no questions.
      bool no_questions =
          dos::SameIgnoringCase(option.substr(0, 1), "M") &&
          (option.size() == 1 || (option.size() == 2 && option[1] >= '0' && option[1] <= '2'));
      if (!no_questions) return "option " + std::string(arg) + " is not supported";
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.empty()) return "no command";
  if (!dos::SameIgnoringCase(words[0], "A")) {
    return "command " + words[0] + " is not supported; only a (add) is";
  }
  if (words.size() < 2) return "no archive named";
  if (words.size() > 2) return "file names are not taken: LHARC packs the whole directory";
  request->archive = archive::WithDefaultExtension(words[1], "LZH");
  request->writer = std::make_unique<LzhMembers>();
  return "";
}

constexpr archive::PackProgram kLharc = {"LHARC", kUsage, Parse, archive::AssignShortNames};

}  // namespace

int LharcMain(int argc, char** argv) { return archive::PackMain(kLharc, argc, argv); }

}  // namespace lzh
