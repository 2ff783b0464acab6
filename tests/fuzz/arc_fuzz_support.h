// What the ARC and PAK round-trip targets share: a member written in a
// method of the caller's choosing, and a reader we did not write run as a
// program (no ARC reader can be called in the process) with its standard
// output taken. It is started with posix_spawn, which does not copy the
// sanitizers' large mappings as fork would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arc/member_encoder.h"
#include "archive/byte_output.h"

namespace arc_fuzz {

// Aborts (the fuzzer's finding) when `holds` is false.
void Require(bool holds);

// Writes `file` as member `name` in `method`, whatever the smallest would
// be: its header, then its data.
void AddInMethod(const std::string& file, const char* name, uint8_t method,
                 arc::MemberEncoder* encoder, archive::ByteOutput* out);

// Runs `argv` (argv[0] the program's path) with no input; true when it ends
// with status 0. What it writes on standard output goes to *out.
bool RunReader(const std::vector<std::string>& argv, std::string* out);

}  // namespace arc_fuzz
