/*
 * Runs the PKUNZIP command line: PkunzipMain reads the options, opens the archive, checks its
 * layout and then hands over to Run, or to WriteListing for -v. Type, Extract and Test each walk
 * the directory in order, pass over what Wanted refuses and decode the rest one member at a time.
 * A member that fails is reported and noted in problem_, and the walk normally goes on, so one bad
 * member does not cost the caller the others. The exit code is worked out from problem_ at the
 * end.
 */
#include "zip/programs/pkunzip_program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive/programs/archive_name.h"
#include "archive/programs/exit_codes.h"
#include "archive/programs/typed_text.h"
#include "archive/programs/unpack_limit.h"
#include "dos/ascii_case.h"
#include "dos/caller_output.h"
#include "dos/console_input.h"
#include "dos/pager.h"
#include "dos/program_start.h"
#include "zip/member_layout.h"
#include "zip/member_reader.h"
#include "zip/methods.h"
#include "zip/programs/extract.h"
#include "zip/programs/extraction_names.h"
#include "zip/programs/filespec.h"
#include "zip/programs/listing.h"
#include "zip/programs/named_archive.h"

namespace zip {

namespace {

constexpr char kProgram[] = "PKUNZIP";

enum class Mode { kExtract, kType, kTest, kList };

// Options are applied in the order typed, each on top of the last: with "-t -v" the later mode
// wins, and "-o -t" leaves replace set but unused, as only Extract reads it.
struct Options {
  Mode mode = Mode::kExtract;
  bool replace = false;
  bool pause = false;
};

struct OptionEntry {
  const char* letters;  // upper case
  void (*apply)(Options*);
};

const OptionEntry kOptions[] = {
    {"O", [](Options* o) { o->replace = true; }},
    {"C",
     [](Options* o) {
       o->mode = Mode::kType;
       // Cleared here so that "-cm -c" types without pausing.
       o->pause = false;
     }},
    {"CM",
     [](Options* o) {
       o->mode = Mode::kType;
       o->pause = true;
     }},
    {"T", [](Options* o) { o->mode = Mode::kTest; }},
    {"V", [](Options* o) { o->mode = Mode::kList; }},
};

// The whole argument after its first character must equal one entry, so letters cannot be
// combined: "-ot" is unknown, and so is a lone "-", whose letters are empty.
bool ApplyOption(const std::string& arg, Options* options) {
  std::string letters;
  for (size_t i = 1; i < arg.size(); ++i) {
    char c = arg[i];
    letters += dos::UpcaseLetter(c);
  }
  for (const OptionEntry& entry : kOptions) {
    if (letters == entry.letters) {
      entry.apply(options);
      return true;
    }
  }
  return false;
}

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: PKUNZIP [option] zipfile [filespec...]");
  out->Line("  (none)  extract into the current directory, keeping existing files");
  out->Line("  -o      extract into the current directory, replacing existing files");
  out->Line("  -c      type the matching files to the screen");
  out->Line("  -cm     type the matching files to the screen, a screenful at a time");
  out->Line("  -t      test the archive");
  out->Line("  -v      list the archive");
}

std::string MemberProblem(const Entry& entry, const std::string& problem) {
  return std::string(kProgram) + ": " + archive::ShownName(entry.name) + ": " + problem;
}

// Why a member cannot be decoded at all, or "" when it can.
std::string Undecodable(const Entry& entry) {
  // Encryption is tested first, so an encrypted member with an unsupported method is reported as
  // encrypted.
  if (entry.encrypted()) return archive::StatusText(archive::Status::kEncrypted);
  if (!CanDecode(entry))
    return std::string(archive::StatusText(archive::Status::kUnsupportedMethod)) + " (" +
           MethodName(entry.method) + ")";
  return "";
}

// One pass over one archive. It keeps references to the options, name, filespecs, archive and
// output, so all of them must outlive it. matched_ and problem_ build up during the pass and are
// not cleared, so a second pass needs a new Run.
class Run {
 public:
  Run(const Options& options, const std::string& name, const std::vector<std::string>& filespecs,
      OpenedArchive* opened, dos::CallerOutput* out)
      : options_(options),
        name_(name),
        filespecs_(filespecs),
        matched_(filespecs.size(), false),
        opened_(*opened),
        out_(*out) {}

  int Type();
  int Extract();
  int Test();

 private:
  // Whether the member is one the filespecs ask for (all when none given);
  // notes which filespecs matched.
  bool Wanted(const Entry& entry);
  // A line for each filespec that matched nothing.
  void ReportUnmatched(archive::TypedText* text);
  // A problem's line, among the typed text when there is one.
  void Report(archive::TypedText* text, const std::string& line);
  // Reports a directory that broke off early, and returns false for it. Only meaningful after the
  // reader's Next has returned false.
  bool DirectoryEnded(const DirectoryReader& reader, archive::TypedText* text);

  const Options& options_;
  const std::string& name_;
  const std::vector<std::string>& filespecs_;
  std::vector<bool> matched_;
  OpenedArchive& opened_;
  dos::CallerOutput& out_;
  bool problem_ = false;
};

bool Run::Wanted(const Entry& entry) {
  bool wanted = filespecs_.empty();
  for (size_t i = 0; i < filespecs_.size(); ++i) {
    // No early exit on a match: every filespec that fits must be marked. With "*.TXT README.TXT"
    // and a member README.TXT, stopping at the first would let ReportUnmatched claim that the
    // second matched nothing.
    if (MatchesFilespec(filespecs_[i], entry.name)) matched_[i] = wanted = true;
  }
  return wanted;
}

void Run::ReportUnmatched(archive::TypedText* text) {
  for (size_t i = 0; i < filespecs_.size(); ++i) {
    if (matched_[i]) continue;
    // The filespec is what the caller typed: shown as names are shown.
    Report(text, std::string(kProgram) + ": no file matching " + archive::ShownName(filespecs_[i]) +
                     " in " + archive::ShownName(name_));
  }
}

void Run::Report(archive::TypedText* text, const std::string& line) {
  if (text != nullptr) {
    text->Message(line);
  } else {
    out_.Line(line);
  }
  problem_ = true;
}

bool Run::DirectoryEnded(const DirectoryReader& reader, archive::TypedText* text) {
  if (reader.status() == archive::Status::kOk) return true;
  Report(text, std::string(kProgram) + ": " + name_ + ": " + archive::StatusText(reader.status()));
  return false;
}

int Run::Type() {
  dos::ConsoleInput keys(0);
  dos::Pager pager(&out_, &keys);
  // A null pager is what makes -c run on without pausing.
  archive::TypedText text(&out_, options_.pause ? &pager : nullptr, out_.ToCallerLine());
  DirectoryReader reader(opened_.archive);
  Entry entry;
  while (reader.Next(&entry) && !out_.failed()) {
    // Directories and links are dropped before Wanted sees them, so a filespec that fits nothing
    // else is reported as unmatched. Extract differs for links: it asks Wanted first and then says
    // the link is skipped.
    if (!entry.is_plain_file() || !Wanted(entry)) continue;
    std::string why = Undecodable(entry);
    if (!why.empty()) {
      text.Message(MemberProblem(entry, why));
      problem_ = true;
      continue;
    }
    text.StartMember();
    archive::Status status = ExtractMember(opened_.file, entry, text);
    // A write error is no fault of the member, and its message would have to go to the same
    // output.
    if (status != archive::Status::kOk && status != archive::Status::kWriteError) {
      text.Message(MemberProblem(entry, archive::StatusText(status)));
      problem_ = true;
    }
  }
  text.Finish();
  DirectoryEnded(reader, &text);
  ReportUnmatched(&text);
  return problem_ ? archive::kExitMemberProblem : archive::kExitOk;
}

int Run::Extract() {
  // One budget serves the whole run: each member is handed the same object, not a fresh allowance.
  archive::UnpackBudget budget(archive::UnpackLimitMb(), archive::UnpackRatio(),
                               opened_.file.Size());
  ExtractionNames names;
  {
    // A first pass reserves the names of all plain members, wanted or not, before anything is
    // written. With members README, README and README~1, the second README must pass over
    // README~1, which belongs to the third, and becomes README~2. A directory error is not
    // reported here, since the second reader meets the same directory.
    DirectoryReader reader(opened_.archive);
    Entry entry;
    while (reader.Next(&entry)) {
      if (entry.is_plain_file()) names.Reserve(ExtractionName(entry.name));
    }
  }
  DirectoryReader reader(opened_.archive);
  Entry entry;
  while (reader.Next(&entry) && !out_.failed()) {
    // Directories are not made: member paths are dropped.
    if (entry.is_directory() || !Wanted(entry)) continue;
    if (!entry.is_plain_file()) {
      // A skipped link is told but does not set problem_, so it leaves the exit code alone.
      out_.Line(MemberProblem(entry, "a link, skipped"));
      continue;
    }
    std::string name = ExtractionName(entry.name);
    if (name.empty()) {
      out_.Line(MemberProblem(entry, "no usable file name, skipped"));
      problem_ = true;
      continue;
    }
    // Must stay ahead of the FindMethod call below, whose result is used without a null test.
    std::string why = Undecodable(entry);
    if (!why.empty()) {
      out_.Line(MemberProblem(entry, why));
      problem_ = true;
      continue;
    }
    const MethodInfo* method = FindMethod(entry.method);
    char verb[16];
    // Padded to 11 characters, the width of "    Testing" in Test, so the names line up.
    snprintf(verb, sizeof verb, "%11s", method->verb);
    out_.Write(std::string(verb) + ": " + archive::ShownName(name));
    // The line is still open here. Flushing shows the caller which member is being unpacked; the
    // line is ended after ExtractHere returns.
    out_.Flush();
    // A name this run wrote already belongs to another member: this one
    // gets a free name of its own, which nothing is there to replace.
    std::string target = names.NameFor(name);
    std::string note;
    // Replacing is allowed only under the member's own name. A numbered target is never replaced,
    // even with -o.
    archive::Status status = ExtractHere(opened_.file, entry, target,
                                         options_.replace && target == name, &budget, &note);
    // Only kOk without a note counts as written. After any other outcome the name is not recorded,
    // and a later member of the same name tries it again.
    if (status == archive::Status::kOk && note.empty()) {
      names.Written(target);
      if (target != name)
        note = "another member has that name; written as " + archive::ShownName(target);
    }
    out_.Line(note.empty() ? std::string() : "  -- " + note);
    if (status != archive::Status::kOk) problem_ = true;
    // Leaves without ReportUnmatched: the members not yet reached might still have matched, so its
    // lines could be untrue.
    if (EndsExtraction(status)) return archive::kExitStopped;
  }
  DirectoryEnded(reader, nullptr);
  ReportUnmatched(nullptr);
  return problem_ ? archive::kExitMemberProblem : archive::kExitOk;
}

int Run::Test() {
  DirectoryReader reader(opened_.archive);
  Entry entry;
  while (reader.Next(&entry) && !out_.failed()) {
    // Only directories are passed over, so links are decoded and tested too.
    if (entry.is_directory() || !Wanted(entry)) continue;
    std::string why = Undecodable(entry);
    if (why.empty()) {
      // The decoded bytes are thrown away; the status of ExtractMember is the whole test.
      archive::NullSink sink;
      archive::Status status = ExtractMember(opened_.file, entry, sink);
      if (status != archive::Status::kOk) why = archive::StatusText(status);
    }
    out_.Line("    Testing: " + archive::ShownName(entry.name) +
              (why.empty() ? "  OK" : "  -- " + why));
    if (!why.empty()) problem_ = true;
  }
  DirectoryEnded(reader, nullptr);
  ReportUnmatched(nullptr);
  return problem_ ? archive::kExitMemberProblem : archive::kExitOk;
}

}  // namespace

int PkunzipMain(int argc, char** argv) {
  dos::IgnoreBrokenPipe();
  dos::CallerOutput out(1);
  Options options;
  int i = 1;
  // Options end at the first argument without a dash, so a filespec after the zipfile may begin
  // with one. An empty argument also ends them.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (!ApplyOption(argv[i], &options)) {
      out.Line(std::string(kProgram) + ": unknown option " + argv[i]);
      Usage(&out);
      out.Flush();
      return archive::kExitUsage;
    }
  }
  if (i >= argc) {
    Usage(&out);
    return out.Flush() ? archive::kExitUsage : archive::kExitOutputFailed;
  }
  std::string name = archive::WithDefaultExtension(argv[i++], "ZIP");
  std::vector<std::string> filespecs;
  for (; i < argc; ++i) {
    // Empty arguments are dropped. If no others were given the list stays empty, which Wanted
    // takes as every member.
    if (argv[i][0] != '\0') filespecs.push_back(argv[i]);
  }

  int code;
  OpenedArchive opened;
  archive::Status layout = archive::Status::kOk;
  if (!OpenNamedArchive(kProgram, name, &opened, &out)) {
    code = archive::kExitNoArchive;
  } else if (options.mode != Mode::kList &&
             (layout = opened.archive.split()
                           ? archive::Status::kSplitArchive
                           : CheckMembersApart(opened.archive)) != archive::Status::kOk) {
    // Nothing of an archive whose members share bytes is decoded: a
    // thousand records on one member would unpack it a thousand times. Nor
    // of a split archive's last part: its members lie in the parts before.
    out.Line(std::string(kProgram) + ": " + name + ": " + archive::StatusText(layout));
    code = archive::kExitNoArchive;
  } else {
    Run run(options, name, filespecs, &opened, &out);
    switch (options.mode) {
      case Mode::kType:
        code = run.Type();
        break;
      case Mode::kTest:
        code = run.Test();
        break;
      case Mode::kList:
        code = WriteListing(kProgram, name, opened.archive, &out) == archive::Status::kOk
                   ? archive::kExitOk
                   : archive::kExitMemberProblem;
        break;
      case Mode::kExtract:
      default:
        code = run.Extract();
        break;
    }
  }
  // Lost output outranks whatever code the run produced, since the caller did not see its
  // messages.
  if (!out.Flush()) return archive::kExitOutputFailed;
  return code;
}

}  // namespace zip
