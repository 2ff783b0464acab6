/*
 * Reads LHA archives for the tests and makes their input data. ReadArchive walks the members from
 * header to header, hands -lh5- data to DecodeLh5 and compares size and CRC; DecodeLh5 draws bits
 * from a BitInput and rebuilds its three Code tables for each block. Damage to the structure ends
 * the reading with false and a reason in *problem, while a wrong CRC is only noted in crc_ok.
 */
#include "lzh_test_util.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "archive/crc16.h"

namespace lzh_test {

long StringSource::Read(uint8_t* buf, size_t n) {
  if (at_ >= fail_at) return -1;
  size_t take = std::min({n, piece_, bytes_.size() - at_});
  // Bytes before the failure point are still delivered: with fail_at 100, pieces of 64 and enough
  // data, the reads give 64, 36, then -1. SIZE_MAX means no failure, and the end of the data reads
  // as 0.
  if (fail_at != SIZE_MAX && at_ + take > fail_at) take = fail_at - at_;
  std::memcpy(buf, bytes_.data() + at_, take);
  at_ += take;
  return static_cast<long>(take);
}

namespace {

// Takes bits from the top of each byte down: of 0xA0 the first three give 5. Past the end it
// supplies zeros and sets overrun, so the decoder can check once a block instead of at each bit.
// The string is held by reference and must outlive the object.
class BitInput {
 public:
  explicit BitInput(const std::string& s) : s_(s) {}
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      size_t byte = bit_ >> 3;
      int b = byte < s_.size() ? (static_cast<uint8_t>(s_[byte]) >> (7 - (bit_ & 7))) & 1 : 0;
      if (byte >= s_.size()) overrun = true;
      ++bit_;
      v = v << 1 | b;
    }
    return v;
  }
  bool overrun = false;

 private:
  const std::string& s_;
  size_t bit_ = 0;
};

// A canonical code read one bit at a time: plain, and slow enough to be
// obviously right.
struct Code {
  // When this is 0 or more, Decode returns it without reading a bit.
  int single = -1;  // a table sent in its one-symbol form
  int count[17] = {};
  std::vector<int> sorted;

  bool Build(const std::vector<int>& lengths) {
    sorted.clear();
    for (int& c : count) c = 0;
    for (int l : lengths) {
      if (l > 16) return false;
      ++count[l];
    }
    count[0] = 0;
    long left = 1;
    for (int l = 1; l <= 16; ++l) {
      // left is the number of codes still free at this length. Lengths 1, 2, 2 give 1, then 0, a
      // complete code; below zero, more codes are claimed than exist.
      left = (left << 1) - count[l];
      if (left < 0) return false;
    }
    if (left != 0) return false;  // -lh5- codes are complete
    // Order by length, then by symbol, is the canonical order that Decode's index counts on.
    for (int l = 1; l <= 16; ++l) {
      for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] == l) sorted.push_back(static_cast<int>(s));
      }
    }
    return true;
  }
  // first is the lowest code of the current length and index its place in sorted. With lengths 1,
  // 2, 2 and bits 11: at length 1, code 1 is not below count 1, so index becomes 1 and first 2; at
  // length 2, code 3 is 1 past first, giving sorted[2]. A complete code always resolves within 16
  // bits.
  int Decode(BitInput& in) const {
    if (single >= 0) return single;
    int code = 0, first = 0, index = 0;
    for (int l = 1; l <= 16; ++l) {
      code |= static_cast<int>(in.Bits(1));
      if (code - first < count[l]) return sorted[index + code - first];
      index += count[l];
      first = (first + count[l]) << 1;
      code <<= 1;
    }
    return -1;
  }
};

bool ReadSmallTable(BitInput& in, int max, int count_bits, int skip_after, Code* code) {
  int n = static_cast<int>(in.Bits(count_bits));
  if (n == 0) {
    code->single = static_cast<int>(in.Bits(count_bits));
    return code->single < max;
  }
  if (n > max) return false;
  code->single = -1;
  std::vector<int> lengths(max, 0);
  for (int i = 0; i < n;) {
    int k = static_cast<int>(in.Bits(3));
    if (k == 7) {
      // Lengths from 7 up continue in unary: 7 followed by bits 1, 1, 0 means 9.
      while (in.Bits(1) == 1) {
        if (++k > 16) return false;
      }
    }
    lengths[i++] = k;
    // In the length-code table a two-bit count of zero lengths follows the third entry. The
    // distance table passes -1, which i never equals.
    if (i == skip_after) {
      int zeros = static_cast<int>(in.Bits(2));
      while (zeros-- > 0 && i < max) lengths[i++] = 0;
    }
  }
  return code->Build(lengths);
}

}  // namespace

bool DecodeLh5(const std::string& packed, uint64_t original_size, std::string* out,
               std::string* problem) {
  BitInput in(packed);
  out->clear();
  while (out->size() < original_size) {
    int symbols = static_cast<int>(in.Bits(16));
    // Data that ends exactly at a block's end while output is still due also lands here, because
    // the count then reads as zero.
    if (symbols == 0) return *problem = "a block of no symbols", false;
    Code lc, ll, dist;
    if (!ReadSmallTable(in, 19, 5, 3, &lc)) return *problem = "bad length code", false;
    int n = static_cast<int>(in.Bits(9));
    if (n == 0) {
      ll.single = static_cast<int>(in.Bits(9));
      if (ll.single >= 510) return *problem = "bad single literal", false;
    } else {
      if (n > 510) return *problem = "too many literal lengths", false;
      std::vector<int> lengths(510, 0);
      for (int i = 0; i < n;) {
        int c = lc.Decode(in);
        if (c < 0) return *problem = "bad length code symbol", false;
        // Codes 0 to 2 are runs of unused symbols: one, 3 to 18, or 20 to 531. Higher codes are
        // lengths moved up by two, so 3 means 1 and 18 means 16.
        if (c <= 2) {
          int run = c == 0   ? 1
                    : c == 1 ? static_cast<int>(in.Bits(4)) + 3
                             : static_cast<int>(in.Bits(9)) + 20;
          if (i + run > n) return *problem = "zero run past the table", false;
          i += run;
        } else {
          lengths[i++] = c - 2;
        }
      }
      if (!ll.Build(lengths)) return *problem = "bad literal lengths", false;
    }
    if (!ReadSmallTable(in, 14, 4, -1, &dist)) return *problem = "bad distance table", false;
    for (int k = 0; k < symbols && out->size() < original_size; ++k) {
      int s = ll.Decode(in);
      if (s < 0) return *problem = "bad literal symbol", false;
      if (s < 256) {
        out->push_back(static_cast<char>(s));
        continue;
      }
      // Symbol 256 is a match of 3 bytes, symbol 509 one of 256.
      int length = s - 253;
      int c = dist.Decode(in);
      if (c < 0) return *problem = "bad distance symbol", false;
      // c is the bit width of the distance, whose top bit is implied: c = 5 reads four more bits
      // and gives 16 to 31. The value counts from zero, so 0 means the byte just before.
      uint32_t d = c <= 1 ? c : (1u << (c - 1)) | in.Bits(c - 1);
      if (d + 1 > out->size()) return *problem = "distance before the start", false;
      // Copied byte by byte because source and target may overlap: with d = 0 the last byte
      // repeats for the whole match.
      for (int j = 0; j < length && out->size() < original_size; ++j) {
        out->push_back((*out)[out->size() - d - 1]);
      }
    }
    if (in.overrun) return *problem = "data ends early", false;
  }
  return true;
}

namespace {

// Low byte first: 34 12 reads as 0x1234. The caller makes sure that the n bytes exist.
uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

}  // namespace

bool ReadArchive(const std::string& bytes, std::vector<ReadMember>* members, std::string* problem) {
  members->clear();
  size_t at = 0;
  for (;;) {
    if (at >= bytes.size()) return *problem = "no end mark", false;
    if (bytes[at] == 0)
      return at + 1 == bytes.size() ? true : (*problem = "bytes after the end", false);
    if (at + 22 > bytes.size()) return *problem = "header cut short", false;
    ReadMember m;
    m.level = static_cast<uint8_t>(bytes[at + 20]);
    m.method = bytes.substr(at + 2, 5);
    m.packed_size = Le(bytes, at + 7, 4);
    m.original_size = Le(bytes, at + 11, 4);
    m.stamp = Le(bytes, at + 15, 4);
    m.attribute = static_cast<uint8_t>(bytes[at + 19]);
    size_t data_at;
    if (m.level == 0 || m.level == 1) {
      // The size byte leaves out itself and the checksum after it, hence the 2; the checksum
      // likewise covers bytes from offset 2 on.
      size_t size = static_cast<uint8_t>(bytes[at]) + 2;
      if (at + size > bytes.size()) return *problem = "header cut short", false;
      m.raw_header = bytes.substr(at, size);
      uint8_t sum = 0;
      for (size_t i = 2; i < size; ++i) sum = static_cast<uint8_t>(sum + m.raw_header[i]);
      if (sum != static_cast<uint8_t>(m.raw_header[1])) return *problem = "header checksum", false;
      int name_length = static_cast<uint8_t>(bytes[at + 21]);
      m.name = bytes.substr(at + 22, name_length);
      m.crc = static_cast<uint16_t>(Le(bytes, at + 22 + name_length, 2));
      data_at = at + size;
      if (m.level == 1) {
        m.os = static_cast<uint8_t>(bytes[at + 22 + name_length + 2]);
        size_t ext = Le(bytes, at + size - 2, 2);
        while (ext != 0) {
          // ext counts the type byte and the two-byte size of the next header, so anything under 3
          // is malformed and would make ext - 3 wrap.
          if (data_at + ext > bytes.size() || ext < 3) return *problem = "extended header", false;
          if (bytes[data_at] == 1) m.name = bytes.substr(data_at + 1, ext - 3);
          // In level 1 the packed size includes the extended headers; taking each off leaves the
          // size of the data alone.
          m.packed_size -= static_cast<uint32_t>(ext);
          size_t next = Le(bytes, data_at + ext - 2, 2);
          data_at += ext;
          ext = next;
        }
      }
    } else if (m.level == 2) {
      // Level 2 gives the whole header's size in two bytes, extended headers included, so
      // packed_size needs no correction. The name comes only from an extended header of type 1.
      size_t size = Le(bytes, at, 2);
      if (at + size > bytes.size()) return *problem = "header cut short", false;
      m.raw_header = bytes.substr(at, size);
      m.crc = static_cast<uint16_t>(Le(bytes, at + 21, 2));
      m.os = static_cast<uint8_t>(bytes[at + 23]);
      size_t p = at + 24;
      size_t ext = Le(bytes, p, 2);
      p += 2;
      while (ext != 0) {
        if (p + ext - 2 > at + size || ext < 3) return *problem = "extended header", false;
        if (bytes[p] == 1) m.name = bytes.substr(p + 1, ext - 3);
        size_t next = Le(bytes, p + ext - 2, 2);
        p += ext;
        ext = next;
      }
      data_at = at + size;
    } else {
      return *problem = "unknown header level", false;
    }
    if (data_at + m.packed_size > bytes.size()) return *problem = "data cut short", false;
    m.data = bytes.substr(data_at, m.packed_size);
    if (m.method == "-lh0-") {
      m.decoded = m.data;
    } else if (m.method == "-lh5-") {
      if (!DecodeLh5(m.data, m.original_size, &m.decoded, problem)) {
        *problem = m.name + ": " + *problem;
        return false;
      }
    } else {
      return *problem = m.name + ": method " + m.method, false;
    }
    archive::Crc16 crc;
    crc.Update(reinterpret_cast<const uint8_t*>(m.decoded.data()), m.decoded.size());
    m.crc_ok = m.decoded.size() == m.original_size && crc.value() == m.crc;
    at = data_at + m.packed_size;
    members->push_back(std::move(m));
  }
}

// A file that cannot be opened gives an empty string, which ReadArchive then reports as having no
// end mark.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // The 1 keeps seed 0 from starting at zero, a state these shifts and XORs would never leave.
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// The generator starts from a fixed value, so a shorter text is a prefix of a longer one. The
// final resize may cut a word in two.
std::string Text(size_t n) {
  static const char* words[] = {"the",   "board", "caller",  "upload", "file",  "area", "door",
                                "night", "event", "archive", "sysop",  "modem", "baud", "node"};
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245 + 12345;
    s += words[(x >> 16) % 14];
    s += (x >> 8) % 11 == 0 ? ".\r\n" : " ";
  }
  s.resize(n);
  return s;
}

}  // namespace lzh_test
