/*
 * Runs a pack command from its arguments to the exit code. PackMain parses the request and hands
 * it to PackLoop, which maps the archive path, gathers and filters the files, and feeds them one
 * by one to the format's writer. The writer sends its bytes to an ArchiveOutput, and the target is
 * replaced only by the commit at the end. A return before that commit leaves an existing archive
 * as it was, be it for a break or a failed member.
 */
#include "archive/programs/pack_loop.h"

#include "archive/programs/archive_output.h"
#include "archive/programs/argument_path.h"
#include "archive/programs/exit_codes.h"
#include "archive/programs/progress_lines.h"
#include "archive/programs/stoppable_source.h"
#include "archive/programs/unpack_limit.h"
#include "dos/caller_output.h"
#include "dos/host_files.h"
#include "dos/signals.h"
#include "dos/wildcard.h"

namespace archive {

namespace {

constexpr char kNoArchive[] = "; no archive written";

// Keeps references to the program and the request, so both must outlive it; PackMain holds them
// across Run.
class PackLoop {
 public:
  PackLoop(const PackProgram& program, const PackRequest& request, dos::CallerOutput* out)
      : program_(program), request_(request), out_(out) {}

  int Run() {
    std::string host, problem;
    if (!MapArchivePath(program_.name, request_.archive, &host, out_)) return kExitNoArchive;
    std::vector<InputFile> files;
    if (!CollectInputFiles(host, program_.names, &files, &problem)) {
      return Fail(kExitMemberProblem, problem);
    }
    // Stored names were given before this filter, so unchosen files still count: packing
    // LONGFILENAME2.TXT alone, with LONGFILENAME1.TXT beside it, can store LONGFI~2.TXT.
    std::erase_if(files, [this](const InputFile& file) { return !Chosen(file.host_name); });
    uint64_t total = 0;
    for (const InputFile& file : files) total += file.size;
    // One upload must not fill the drive through the work directory.
    if (!InputWithinLimit(total, &problem)) return Fail(kExitStopped, problem);

    // Created after the limit check, so a refused run makes no temporary file.
    ArchiveOutput output;
    if (!output.Create(host)) return CannotWrite(output);
    out_->Line("Creating archive: " + ShownName(request_.archive));
    if (files.empty()) out_->Line("No files to pack: the archive is empty");
    MemberWriter& writer = *request_.writer;
    writer.Start(&output);
    uint64_t original = 0, packed = 0;
    for (const InputFile& file : files) {
      if (Interrupted()) return Stopped();
      StoppableSource source;
      AddedMember added;
      Status status =
          source.Open(file.host_name) ? writer.Add(&source, file, &added) : Status::kReadError;
      // A member cut short by the break is no failure of its own.
      if (Interrupted()) return Stopped();
      // A write error belongs to the archive, not the member, so it is told with the output's own
      // errno.
      if (status == Status::kWriteError) return CannotWrite(output);
      if (status != Status::kOk) return MemberFailed(status, file, source);
      out_->Line(AddedLine(file.stored_name, added.original_size, added.packed_size, added.method));
      original += added.original_size;
      packed += added.packed_size;
    }
    writer.Finish();
    // The last look for a break: from here on the run ends as a commit or a write failure.
    if (Interrupted()) return Stopped();
    if (!output.Commit()) return CannotWrite(output);
    out_->Line(TotalLine(files.size(), original, packed));
    return kExitOk;
  }

 private:
  // Filespecs are matched against host names, not stored ones; with none given, every file is
  // chosen.
  bool Chosen(const std::string& host_name) const {
    if (request_.filespecs.empty()) return true;
    for (const std::string& filespec : request_.filespecs) {
      if (dos::MatchWildcard(filespec, host_name,
                             dos::DotlessPattern::kWildcardTakesAnyExtension)) {
        return true;
      }
    }
    return false;
  }

  int Fail(int code, const std::string& problem) {
    out_->Line(std::string(program_.name) + ": " + problem);
    return code;
  }

  int Stopped() { return Fail(kExitMemberProblem, std::string("interrupted") + kNoArchive); }

  // The host's words for `error`, or `otherwise` when it told none.
  static std::string Reason(int error, const char* otherwise) {
    return error != 0 ? dos::HostErrorText(error) : std::string(otherwise);
  }

  int CannotWrite(const ArchiveOutput& output) {
    return Fail(kExitNoArchive, ShownName(request_.archive) + ": cannot be written (" +
                                    Reason(output.error(), "write failed") + ")");
  }

  // Also serves a source that failed to open, as Run turns that into kReadError.
  int MemberFailed(Status status, const InputFile& file, const HostFileSource& source) {
    std::string what = status == Status::kReadError
                           ? "cannot be read (" + Reason(source.error(), "read failed") + ")"
                           : std::string(StatusText(status));
    return Fail(kExitMemberProblem, ShownName(file.host_name) + ": " + what + kNoArchive);
  }

  const PackProgram& program_;
  const PackRequest& request_;
  dos::CallerOutput* out_;
};

}  // namespace

int PackMain(const PackProgram& program, int argc, char** argv) {
  dos::SignalHandlers handlers;
  handlers.Install();
  dos::CallerOutput out(1);
  auto usage = [&] {
    for (const char* line : program.usage) out.Line(line);
  };
  PackRequest request;
  int code;
  if (argc < 2) {
    usage();
    code = kExitUsage;
  } else if (std::string problem = program.parse(argc, argv, &request); !problem.empty()) {
    out.Line(std::string(program.name) + ": " + problem);
    usage();
    code = kExitUsage;
  } else {
    code = PackLoop(program, request, &out).Run();
  }
  // A failed flush replaces the earlier code, so kExitOutputFailed can come back although the
  // archive was committed.
  if (!out.Flush()) return kExitOutputFailed;
  return code;
}

}  // namespace archive
