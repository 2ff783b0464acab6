// The ARC writer on any file, in the methods every ARC reader takes: the
// file added once as the writer chooses among them (the smallest) and once
// in each method by force (stored, packed, squeezed, crunched, squashed),
// then extracted by nomarch, a reader we did not write, which must give
// back the file's bytes six times over. nomarch runs as a program
// (arc_fuzz_support.h).
#include <cstdint>
#include <string>

#include "arc/arc_writer.h"
#include "arc_fuzz_support.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/rewritable_output.h"
#include "support/scratch_board.h"

using arc_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo_test::ScratchBoard board;
  std::string file(reinterpret_cast<const char*>(data), size);

  // The archive in memory; the writer goes back over it to fill in a
  // header.
  archive::MemoryOutput out;
  arc::ArcWriter writer(&out, arc::MethodSet::kEveryArcReader);
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};
  Require(writer.Add(&source, file.size(), "CHOSEN.DAT", kStamp, &plan) == archive::Status::kOk);
  arc::MemberEncoder encoder;
  const struct {
    const char* name;
    uint8_t method;
  } kForced[] = {{"M2.DAT", arc::kStored},
                 {"M3.DAT", arc::kPacked},
                 {"M4.DAT", arc::kSqueezed},
                 {"M8.DAT", arc::kCrunched},
                 {"M9.DAT", arc::kSquashed}};
  for (const auto& forced : kForced) {
    arc_fuzz::AddInMethod(file, forced.name, forced.method, &encoder, &out);
  }
  writer.Finish();
  Require(out.Flush());

  board.Write("FUZZ.ARC", out.bytes());
  // nomarch -p: every member's bytes on standard output, in archive order.
  std::string extracted;
  Require(arc_fuzz::RunReader({"/usr/bin/nomarch", "-p", board.Path("FUZZ.ARC")}, &extracted));
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += file;
  Require(extracted == expected);
  return 0;
}
