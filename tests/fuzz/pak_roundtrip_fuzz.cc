// PAK's own methods on any file: the file added as the writer chooses
// among all PAK writes, then in crushed and in distilled data by force
// (distilled twice: from the tokens kept by the first pass and from a
// second pass), each member extracted by unar, a reader we did not write,
// which must give back the file's bytes. unar runs as a program
// (arc_fuzz_support.h) on one member an archive: it misreads LZW members
// after the first of an archive, and takes no archive whose first member
// is packed larger than stored, so a short stored member goes first.
#include <cstdint>
#include <string>

#include "arc/arc_writer.h"
#include "arc_fuzz_support.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/rewritable_output.h"
#include "support/scratch_board.h"

using arc_fuzz::Require;

namespace {

constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};

// The stored member "lead", its header and data.
std::string Lead() {
  archive::MemoryOutput out;
  arc::MemberEncoder encoder;
  arc_fuzz::AddInMethod("lead", "LEAD.TXT", arc::kStored, &encoder, &out);
  Require(out.Flush());
  return out.bytes();
}

// unar's output for an archive of the lead and `member`: "lead" and the
// member's bytes.
std::string ReadBack(const quarlo_test::ScratchBoard& board, const std::string& member) {
  static const std::string lead = Lead();
  board.Write("FUZZ.PAK", lead + member + std::string("\x1A\0", 2));
  std::string extracted;
  Require(
      arc_fuzz::RunReader({"/usr/bin/unar", "-q", "-o", "-", board.Path("FUZZ.PAK")}, &extracted));
  Require(extracted.compare(0, 4, "lead") == 0);
  return extracted.substr(4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo_test::ScratchBoard board;
  std::string file(reinterpret_cast<const char*>(data), size);

  archive::MemoryOutput chosen;
  arc::ArcWriter writer(&chosen, arc::MethodSet::kPak);
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  Require(writer.Add(&source, file.size(), "CHOSEN.DAT", kStamp, &plan) == archive::Status::kOk);
  Require(chosen.Flush());
  Require(ReadBack(board, chosen.bytes()) == file);

  arc::MemberEncoder kept;
  arc::MemberEncoder read_twice(arc::MethodSet::kPak, 0, 0);
  const struct {
    const char* name;
    uint8_t method;
    arc::MemberEncoder* encoder;
  } kForced[] = {{"M10.DAT", arc::kCrushed, &kept},
                 {"M11.DAT", arc::kDistilled, &kept},
                 {"M11TWICE.DAT", arc::kDistilled, &read_twice}};
  for (const auto& forced : kForced) {
    archive::MemoryOutput out;
    arc_fuzz::AddInMethod(file, forced.name, forced.method, forced.encoder, &out);
    Require(out.Flush());
    Require(ReadBack(board, out.bytes()) == file);
  }
  return 0;
}
