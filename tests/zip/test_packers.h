// The libraries' own encoders, for members of the methods we hand to them:
// raw Deflate (zlib), BZip2 (libbz2) and ZIP's form of LZMA (liblzma).
#pragma once

#include <cstdint>
#include <string>

namespace zip_test {

std::string RawDeflate(const std::string& in, int level = 9);
std::string Bzip2(const std::string& in);
// ZIP's LZMA: version, properties size, properties, raw data with an end
// marker (flag bit 1). `dictionary`, when not 0, replaces the preset's.
std::string ZipLzma(const std::string& in, uint32_t preset = 6, uint32_t dictionary = 0);
// The same without an end marker: the data ends with the declared length.
std::string ZipLzmaWithoutMarker(const std::string& in, uint32_t preset = 6);

}  // namespace zip_test
