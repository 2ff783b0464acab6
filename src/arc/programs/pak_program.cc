#include "arc/programs/pak_program.h"

#include <string>
#include <vector>

#include "arc/arc_writer.h"
#include "archive/archive_name.h"
#include "archive/archive_output.h"
#include "archive/argument_path.h"
#include "archive/exit_codes.h"
#include "archive/input_files.h"
#include "archive/input_source.h"
#include "archive/progress_lines.h"
#include "archive/unpack_limit.h"
#include "dos/ascii_case.h"
#include "dos/caller_output.h"
#include "dos/host_files.h"
#include "dos/signals.h"
#include "dos/wildcard.h"

namespace arc {

namespace {

constexpr char kProgram[] = "PAK";

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: PAK A [/WA] [/C] archive [filespec...]");
  out->Line("  A    add every plain file of the current directory (or those the filespecs");
  out->Line("       match) to a new archive, replacing an archive of that name");
  out->Line("  /WA  take all files (the default)");
  out->Line("  /C   the ARC-compatible form (\".ARC\" is then the default extension)");
}

struct CommandLine {
  bool arc_form = false;
  std::string archive;
  std::vector<std::string> filespecs;
};

// Returns an empty problem when the line makes sense.
std::string Parse(int argc, char** argv, CommandLine* line) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
      std::string_view option = arg.substr(1);
      if (dos::SameIgnoringCase(option, "C")) {
        line->arc_form = true;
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
  line->archive = archive::WithDefaultExtension(words[1], line->arc_form ? "ARC" : "PAK");
  line->filespecs.assign(words.begin() + 2, words.end());
  return "";
}

bool Chosen(const std::vector<std::string>& filespecs, const std::string& host_name) {
  if (filespecs.empty()) return true;
  for (const std::string& filespec : filespecs) {
    if (dos::MatchWildcard(filespec, host_name, dos::DotlessPattern::kWildcardTakesAnyExtension)) {
      return true;
    }
  }
  return false;
}

bool Interrupted() { return dos::BreakSignalled() || dos::HangupSignalled(); }

// A file that stops giving bytes once a break or hang-up has come, so that
// even a long member ends the run at once.
class StoppableSource : public archive::HostFileSource {
 public:
  long Read(uint8_t* buffer, size_t n) override {
    return Interrupted() ? -1 : HostFileSource::Read(buffer, n);
  }
};

class Packer {
 public:
  Packer(const CommandLine& line, dos::CallerOutput* out) : line_(line), out_(out) {}

  int Run() {
    std::string host, error;
    if (!archive::MapArchivePath(kProgram, line_.archive, &host, out_)) {
      return archive::kExitNoArchive;
    }
    std::vector<archive::InputFile> files;
    if (!archive::CollectInputFiles(host, archive::StoredNames::kShortNames, &files, &error)) {
      return Fail(archive::kExitMemberProblem, error);
    }
    uint64_t total = 0;
    for (const archive::InputFile& file : files) {
      if (Chosen(line_.filespecs, file.host_name)) total += file.size;
    }
    // One upload must not fill the drive through the work directory.
    if (!archive::InputWithinLimit(total, &error)) return Fail(archive::kExitStopped, error);
    archive::ArchiveOutput output;
    if (!output.Create(host)) {
      return Fail(archive::kExitNoArchive, line_.archive + ": cannot be written (" +
                                               dos::HostErrorText(output.error()) + ")");
    }
    out_->Line("Creating archive: " + archive::ShownName(line_.archive));
    // /C keeps to the methods every ARC reader takes.
    ArcWriter writer(&output, line_.arc_form ? MethodSet::kEveryArcReader : MethodSet::kPak);
    size_t count = 0;
    uint64_t original = 0, packed = 0;
    for (const archive::InputFile& file : files) {
      if (!Chosen(line_.filespecs, file.host_name)) continue;
      if (Interrupted())
        return Fail(archive::kExitMemberProblem, "interrupted; no archive written");
      StoppableSource source;
      if (!source.Open(file.host_name)) {
        return Fail(archive::kExitMemberProblem,
                    archive::ShownName(file.host_name) + ": cannot be read (" +
                        dos::HostErrorText(source.error()) + "); no archive written");
      }
      MemberPlan plan;
      AddResult added = writer.Add(&source, file.size, file.stored_name, file.stamp, &plan);
      if (Interrupted())
        return Fail(archive::kExitMemberProblem, "interrupted; no archive written");
      if (added != AddResult::kOk) return Failed(added, file, output, source);
      out_->Line(archive::AddedLine(file.stored_name, plan.original_size, plan.packed_size,
                                    MethodName(plan.method)));
      ++count;
      original += plan.original_size;
      packed += plan.packed_size;
    }
    writer.Finish();
    if (Interrupted()) return Fail(archive::kExitMemberProblem, "interrupted; no archive written");
    if (!output.Commit()) {
      return Fail(archive::kExitNoArchive, line_.archive + ": cannot be written (" +
                                               dos::HostErrorText(output.error()) + ")");
    }
    out_->Line(archive::TotalLine(count, original, packed));
    return archive::kExitOk;
  }

 private:
  int Fail(int code, const std::string& problem) {
    out_->Line(std::string(kProgram) + ": " + problem);
    return code;
  }

  int Failed(AddResult added, const archive::InputFile& file, const archive::ArchiveOutput& output,
             const archive::HostFileSource& source) {
    std::string name = archive::ShownName(file.host_name);
    switch (added) {
      case AddResult::kReadFailed:
        return Fail(archive::kExitMemberProblem, name + ": cannot be read (" +
                                                     dos::HostErrorText(source.error()) +
                                                     "); no archive written");
      case AddResult::kChanged:
        return Fail(archive::kExitMemberProblem,
                    name + ": changed while it was packed; no archive written");
      case AddResult::kTooLarge:
        return Fail(archive::kExitMemberProblem,
                    name + ": 4 GB or more, too large for the archive; no archive written");
      default:
        return Fail(archive::kExitNoArchive, line_.archive + ": cannot be written (" +
                                                 dos::HostErrorText(output.error()) + ")");
    }
  }

  const CommandLine& line_;
  dos::CallerOutput* out_;
};

}  // namespace

int PakMain(int argc, char** argv) {
  dos::SignalHandlers handlers;
  handlers.Install();
  dos::CallerOutput out(1);
  CommandLine line;
  int code;
  std::string problem = Parse(argc, argv, &line);
  if (argc < 2) {
    Usage(&out);
    code = archive::kExitUsage;
  } else if (!problem.empty()) {
    out.Line(std::string(kProgram) + ": " + problem);
    Usage(&out);
    code = archive::kExitUsage;
  } else {
    code = Packer(line, &out).Run();
  }
  if (!out.Flush()) return archive::kExitOutputFailed;
  return code;
}

}  // namespace arc
