#include "sfx/programs/zip2exe_program.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/programs/archive_name.h"
#include "archive/programs/archive_output.h"
#include "archive/programs/argument_path.h"
#include "archive/programs/exit_codes.h"
#include "dos/caller_output.h"
#include "dos/host_files.h"
#include "dos/program_start.h"
#include "sfx/moved_zip.h"
#include "sfx/programs/program_plan.h"
#include "zip/zip_archive.h"

namespace sfx {

namespace {

constexpr char kProgram[] = "ZIP2EXE";
constexpr char kStubVariable[] = "QUARLO_SFX_STUB";
constexpr char kStubName[] = "sfxstub.exe";

void Usage(dos::CallerOutput* out) {
  out->Line("Usage: ZIP2EXE zipfile");
  out->Line(
      "  writes NAME.EXE, a self-extracting program of zipfile (\".ZIP\" is added when it has");
  out->Line("  no extension), into the current directory; QUARLO_SFX_STUB names another stub");
}

// The stub: the file QUARLO_SFX_STUB names, or ours, installed beside us.
std::string StubPath() {
  const char* chosen = getenv(kStubVariable);
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  std::string self = dos::Host().SelfExecutable();
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + kStubName;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  dos::HostFiles& host = dos::Host();
  int fd;
  dos::HostFileInfo info;
  if (host.OpenToRead(path, &fd, &info) != 0) return false;
  bool ok = info.regular();
  uint8_t buffer[64 * 1024];
  for (size_t got = 0; ok; bytes->insert(bytes->end(), buffer, buffer + got)) {
    ok = host.Read(fd, buffer, sizeof buffer, &got) == 0;
    if (got == 0) break;
  }
  host.Close(fd);
  return ok;
}

// A program: runnable where the stub is a host program (unzipsfx).
void MakeRunnable(const std::string& path) {
  dos::HostFiles& host = dos::Host();
  int fd;
  dos::HostFileInfo info;
  if (host.OpenToRead(path, &fd, &info) != 0) return;
  host.SetPermissions(fd, 0777);
  host.Close(fd);
}

// NAME.EXE for a DOS path: its last part, less any extension.
std::string ProgramName(const std::string& dos_path) {
  size_t start = dos_path.find_last_of("\\/:");
  std::string name = start == std::string::npos ? dos_path : dos_path.substr(start + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name.empty() ? name : name + ".EXE";
}

}  // namespace

int Zip2ExeMain(int argc, char** argv) {
  dos::IgnoreBrokenPipe();
  dos::CallerOutput out(1);
  if (argc != 2 || argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] != '\0') ||
      ProgramName(argv[1]).empty()) {
    Usage(&out);
    return archive::kExitUsage;
  }
  const std::string zip_name = archive::WithDefaultExtension(argv[1], "ZIP");
  const std::string program_name = ProgramName(argv[1]);
  auto fail = [&](const std::string& subject, const std::string& problem, int code) {
    out.Line(std::string(kProgram) + ": " + subject + ": " + problem);
    out.Flush();
    return code;
  };

  std::string host;
  if (!archive::MapArchivePath(kProgram, zip_name, &host, &out)) {
    out.Flush();
    return archive::kExitNoArchive;
  }
  archive::HostArchiveFile file;
  zip::ZipArchive zip;
  archive::Status status = file.Open(host);
  if (status == archive::Status::kOk) status = zip.Open(&file);
  if (status != archive::Status::kOk)
    return fail(zip_name, archive::StatusText(status), archive::kExitNoArchive);
  // A split archive's last part holds none of its members' data: the
  // program would have nothing to extract.
  if (zip.split()) {
    return fail(
        zip_name,
        std::string(archive::StatusText(archive::Status::kSplitArchive)) + "; no program written",
        archive::kExitNoArchive);
  }
  // Only a program that extracts every member is made.
  std::vector<zip::Entry> deflate_again;
  std::string problem;
  if (archive::ExitCode code = PlanProgram(zip, &deflate_again, &problem); code != archive::kExitOk)
    return fail(zip_name, problem + "; no program written", code);

  const std::string stub_path = StubPath();
  std::vector<uint8_t> stub;
  if (!ReadWhole(stub_path, &stub)) {
    return fail(stub_path,
                std::string("the self-extractor stub is missing or unreadable (") + kStubVariable +
                    " names another)",
                archive::kExitNoArchive);
  }
  if (stub.empty())
    return fail(stub_path, "the self-extractor stub is empty", archive::kExitNoArchive);

  // Written under a temporary name, renamed only when whole.
  archive::ArchiveOutput program;
  bool ok = program.Create(program_name);
  if (!ok)
    return fail(program_name,
                std::string("cannot create a file here: ") + dos::HostErrorText(program.error()),
                archive::kExitMemberProblem);
  program.Put(stub.data(), stub.size());
  ok = WriteMovedZip(file, zip, stub.size(), deflate_again, &program, &problem);
  // Not synced: the program is the stub and the ZIP, both still on the
  // drive, and in the door's run the interpreter's COPY takes it from the
  // work directory and DEL removes it at once. Syncing it wrote all of it
  // to the disk and freeing those blocks again slowed the DEL: together
  // more than half of the door's choice E.
  if (ok && !program.Commit(archive::ArchiveOutput::Durability::kWrittenBack)) {
    ok = false;
    problem = std::string("write error: ") + dos::HostErrorText(program.error());
  }
  if (!ok) {
    program.Abandon();
    return fail(program_name, problem + ", not written", archive::kExitMemberProblem);
  }
  MakeRunnable(program_name);
  out.Line(std::string(kProgram) + ": " + program_name + " written from " + zip_name);
  if (!out.Flush()) return archive::kExitOutputFailed;
  return archive::kExitOk;
}

}  // namespace sfx
