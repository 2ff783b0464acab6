#include "lzh/programs/lharc_program.h"

#include <string>
#include <vector>

#include "archive/input_source.h"
#include "archive/programs/archive_name.h"
#include "archive/programs/archive_output.h"
#include "archive/programs/argument_path.h"
#include "archive/programs/exit_codes.h"
#include "archive/programs/input_files.h"
#include "archive/programs/progress_lines.h"
#include "archive/programs/unpack_limit.h"
#include "dos/ascii_case.h"
#include "dos/caller_output.h"
#include "dos/dos_error.h"
#include "dos/host_files.h"
#include "dos/signals.h"
#include "lzh/member_writer.h"
#include "lzh/programs/member_names.h"

namespace lzh {

namespace {

constexpr char kProgram[] = "LHARC";

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: LHARC a [/m] archive");
  out->Line("  a   pack every plain file of the current directory into a new archive,");
  out->Line("      replacing an archive of that name (\".LZH\" is added when it has no extension)");
  out->Line("  /m  ask no questions (LHARC never asks)");
}

// Returns an empty problem when the line makes sense; sets *archive.
std::string Parse(int argc, char** argv, std::string* archive_name) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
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
  *archive_name = archive::WithDefaultExtension(words[1], "LZH");
  return "";
}

bool Interrupted() { return dos::BreakSignalled() || dos::HangupSignalled(); }

const char* MethodName(bool stored) { return stored ? kMethodStored : kMethodLh5; }

class Packer {
 public:
  Packer(const std::string& archive_name, dos::CallerOutput* out)
      : archive_name_(archive_name), out_(out) {}

  int Run() {
    std::string host, error;
    if (!archive::MapArchivePath(kProgram, archive_name_, &host, out_)) {
      return archive::kExitNoArchive;
    }
    std::vector<archive::InputFile> files;
    if (!archive::CollectInputFiles(host, archive::StoredNames::kDosCharacters, &files, &error)) {
      return Fail(archive::kExitMemberProblem, error);
    }
    uint64_t total = 0;
    for (const archive::InputFile& file : files) total += file.size;
    // One upload must not fill the drive through the work directory.
    if (!archive::InputWithinLimit(total, &error)) return Fail(archive::kExitStopped, error);
    std::vector<std::string> names;
    for (const archive::InputFile& file : files) names.push_back(file.stored_name);
    MakeNamesUnique(&names);

    archive::ArchiveOutput output;
    if (!output.Create(host)) return CannotWrite(output);
    out_->Line("Creating archive: " + archive::ShownName(archive_name_));
    if (files.empty()) out_->Line("No files in the current directory: the archive is empty");
    uint64_t original = 0, packed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      const archive::InputFile& file = files[i];
      std::string shown = archive::ShownName(file.host_name);
      if (Interrupted())
        return Fail(archive::kExitMemberProblem, "interrupted; no archive written");
      archive::HostFileSource source;
      if (!source.Open(file.host_name)) {
        return Fail(archive::kExitMemberProblem, shown + ": cannot be read (" +
                                                     dos::HostErrorText(source.error()) +
                                                     "); no archive written");
      }
      MemberInfo info{names[i], file.size, file.stamp.date, file.stamp.time};
      MemberOutcome added = WriteMember(&source, info, &output);
      switch (added.status) {
        case archive::Status::kOk:
          break;
        case archive::Status::kReadError:
          return Fail(archive::kExitMemberProblem, shown + ": cannot be read (" +
                                                       dos::HostErrorText(source.error()) +
                                                       "); no archive written");
        case archive::Status::kTooLarge:
          return Fail(archive::kExitMemberProblem,
                      shown + ": 4 GB or more, too large for an LZH member; no archive written");
        default:
          return CannotWrite(output);
      }
      out_->Line(archive::AddedLine(names[i], added.original_size, added.packed_size,
                                    MethodName(added.stored)));
      original += added.original_size;
      packed += added.packed_size;
    }
    WriteArchiveEnd(&output);
    if (Interrupted()) return Fail(archive::kExitMemberProblem, "interrupted; no archive written");
    if (!output.Commit()) return CannotWrite(output);
    out_->Line(archive::TotalLine(files.size(), original, packed));
    return archive::kExitOk;
  }

 private:
  int Fail(int code, const std::string& problem) {
    out_->Line(std::string(kProgram) + ": " + problem);
    return code;
  }

  int CannotWrite(const archive::ArchiveOutput& output) {
    int error = output.error();
    return Fail(archive::kExitNoArchive,
                archive::ShownName(archive_name_) + ": cannot be written (" +
                    (error != 0 ? dos::HostErrorText(error) : std::string("write failed")) + ")");
  }

  const std::string& archive_name_;
  dos::CallerOutput* out_;
};

}  // namespace

int LharcMain(int argc, char** argv) {
  dos::SignalHandlers handlers;
  handlers.Install();
  dos::CallerOutput out(1);
  std::string archive_name;
  int code;
  if (argc < 2) {
    Usage(&out);
    code = archive::kExitUsage;
  } else if (std::string problem = Parse(argc, argv, &archive_name); !problem.empty()) {
    out.Line(std::string(kProgram) + ": " + problem);
    Usage(&out);
    code = archive::kExitUsage;
  } else {
    code = Packer(archive_name, &out).Run();
  }
  if (!out.Flush()) return archive::kExitOutputFailed;
  return code;
}

}  // namespace lzh
