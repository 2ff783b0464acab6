// The ARC writer on any file: the file added once as the writer chooses
// (the smallest method) and once in each method by force (stored, packed,
// squeezed, crunched, squashed), then extracted by nomarch, a reader we
// did not write, which must give back the file's bytes six times over.
// No ARC reader can be called in the process (libarchive reads none and
// our tests have none of their own), so the round trip runs nomarch as a
// program on a scratch board: slower, but the same check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arc/arc_writer.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "support/scratch_board.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

class StringOutput : public archive::ByteOutput {
 public:
  std::string bytes;

 protected:
  bool Deliver(const uint8_t* data, size_t n) override {
    bytes.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
};

constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};

void AddInMethod(const std::string& file, const char* name, uint8_t method, arc::MemberEncoder* encoder,
                 archive::ByteOutput* out) {
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  Require(encoder->Plan(&source, &plan) == arc::EncodeResult::kOk);
  plan.method = method;
  plan.packed_size = plan.size_of[method];
  arc::MemberHeader header{name, method, static_cast<uint32_t>(plan.packed_size), kStamp, plan.crc,
                           static_cast<uint32_t>(plan.original_size)};
  uint8_t bytes[arc::kHeaderSize];
  arc::EncodeHeader(header, bytes);
  out->Put(bytes, sizeof bytes);
  Require(encoder->Write(&source, plan, out) == arc::EncodeResult::kOk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo_test::ScratchBoard board;
  std::string file(reinterpret_cast<const char*>(data), size);

  StringOutput out;
  arc::ArcWriter writer(&out);
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  Require(writer.Add(&source, "CHOSEN.DAT", kStamp, &plan) == arc::AddResult::kOk);
  arc::MemberEncoder encoder;
  const struct {
    const char* name;
    uint8_t method;
  } kForced[] = {{"M2.DAT", arc::kStored},    {"M3.DAT", arc::kPacked},   {"M4.DAT", arc::kSqueezed},
                 {"M8.DAT", arc::kCrunched}, {"M9.DAT", arc::kSquashed}};
  for (const auto& forced : kForced) AddInMethod(file, forced.name, forced.method, &encoder, &out);
  writer.Finish();
  Require(out.Flush());

  board.Write("FUZZ.ARC", out.bytes);
  quarlo_test::RunOptions options;
  options.args = {"-p", board.Path("FUZZ.ARC")};
  quarlo_test::RunResult r = board.Run("/usr/bin/nomarch", options);
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += file;
  Require(r.exit_code == 0 && r.out == expected);
  return 0;
}
