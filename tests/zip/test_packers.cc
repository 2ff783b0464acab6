/*
 * Compresses a whole in-memory string with the library's own encoder and returns the bytes as a
 * ZIP member stores them. Each function reserves an output buffer larger than the input, encodes
 * in a single finishing step, then trims the buffer to the length produced. The two LZMA functions
 * put the same four-byte prefix before the properties and return an empty string when liblzma
 * reports an error.
 */
#include "test_packers.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

namespace zip_test {

std::string RawDeflate(const std::string& in, int level) {
  z_stream z = {};
  // Negative window bits make zlib leave out its header and checksum trailer, which a ZIP member
  // does not carry; 15 selects a 32 KiB window.
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Bzip2(const std::string& in) {
  // One percent plus 600 bytes is the margin libbz2 asks for on incompressible input: 1000 bytes
  // get a buffer of 1610.
  std::string out(in.size() + in.size() / 100 + 600, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(in.data()),
                           static_cast<unsigned>(in.size()), 9, 0, 0);
  out.resize(size);
  return out;
}

std::string ZipLzma(const std::string& in, uint32_t preset, uint32_t dictionary) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, preset);
  // Has to follow the preset call, which fills in the whole structure and would overwrite the
  // size.
  if (dictionary != 0) options.dict_size = dictionary;
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&s, &options) != LZMA_OK) return "";
  std::string alone(in.size() + in.size() / 3 + 1024, '\0');
  s.next_in = reinterpret_cast<const uint8_t*>(in.data());
  s.avail_in = in.size();
  s.next_out = reinterpret_cast<uint8_t*>(alone.data());
  s.avail_out = alone.size();
  if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) return "";
  alone.resize(s.total_out);
  lzma_end(&s);
  // .lzma: properties (5), size (8), data.
  return std::string("\x10\x02\x05\x00", 4) + alone.substr(0, 5) + alone.substr(13);
}

std::string ZipLzmaWithoutMarker(const std::string& in, uint32_t preset) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, preset);
  // LZMA_VLI_UNKNOWN ends the filter chain; liblzma walks the array until it meets it.
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&s, filters) != LZMA_OK) return "";
  std::string raw(in.size() + in.size() / 3 + 1024, '\0');
  s.next_in = reinterpret_cast<const uint8_t*>(in.data());
  s.avail_in = in.size();
  s.next_out = reinterpret_cast<uint8_t*>(raw.data());
  s.avail_out = raw.size();
  if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) return "";
  raw.resize(s.total_out);
  lzma_end(&s);
  uint32_t props_size = 0;
  lzma_properties_size(&props_size, filters);
  std::string props(props_size, '\0');
  lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(props.data()));
  // The explicit length 4 keeps the final zero byte, at which a plain C string would stop.
  return std::string("\x10\x02\x05\x00", 4) + props + raw;
}

}  // namespace zip_test
