// Helpers shared by the ZIP tests: a sink that keeps what it is given, the
// legacy archives' folder, and reading whole members.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_file.h"
#include "archive/sink.h"
#include "archive/status.h"
#include "support/sinks.h"
#include "zip/zip_archive.h"

namespace zip_test {

using quarlo_test::StringSink;

// ${QUARLO_SHARED_DIR}/testdata/legacy, or "" when it is absent.
std::string LegacyDir();

std::string ReadFile(const std::string& path);

// Decodes the member called `name`; *status says how it went. kNotFound
// when the archive has no such member.
std::string ReadMember(archive::ArchiveFile& file, const std::string& name,
                       archive::Status* status);

}  // namespace zip_test
