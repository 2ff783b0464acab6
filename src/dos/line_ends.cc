#include "dos/line_ends.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUARLO_CRLF_VECTOR 1
#endif

namespace dos {

namespace {

#ifdef QUARLO_CRLF_VECTOR

// One bit for each of the 32 bytes at `p` that is an LF with no CR before
// it; p[-1] is read for the first.
__attribute__((target("avx2"))) inline uint32_t BareLineFeeds(const char* p) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const __m256i bare =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(here, lf));
  return static_cast<uint32_t>(_mm256_movemask_epi8(bare));
}

// One bit for each of the 32 bytes at `p` that is `mark`.
__attribute__((target("avx2"))) inline uint32_t Marks(const char* p, char mark) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(mark))));
}

__attribute__((target("avx2"))) inline void Copy32(char* to, const char* from) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}

bool IsBare(const char* in, size_t i) { return in[i] == '\n' && in[i - 1] != '\r'; }

// Converts in[0, size) into `out` (2 * size bytes), up to the first
// `mark` when kMarked, and returns the bytes put there, or 0 when no LF
// before the mark is bare; *kept is the number of bytes before the mark (or
// size). The loops copy 32 bytes at a time and let the copy run past what
// they keep, where later copies overwrite it: while 64 bytes remain, each
// write ends within 2 * size.
template <bool kMarked>
__attribute__((target("avx2"))) size_t ConvertAvx2(const char* in, size_t size, bool after_cr,
                                                   char mark, char* out, size_t* kept) {
  const auto marked = [&](size_t i) { return kMarked && in[i] == mark; };
  if (marked(0)) {
    *kept = 0;
    return 0;
  }
  size_t k = 0;  // the first bare LF, where copying starts
  if (!(in[0] == '\n' && !after_cr)) {
    for (k = 1; k + 32 <= size; k += 32) {
      uint32_t found = BareLineFeeds(in + k);
      if (kMarked) found |= Marks(in + k, mark);
      if (found != 0) {
        k += static_cast<size_t>(__builtin_ctz(found));
        break;
      }
    }
    while (k < size && !IsBare(in, k) && !marked(k)) ++k;
    if (k == size || marked(k)) {
      *kept = k;
      return 0;
    }
  }
  std::memcpy(out, in, k);
  char* o = out + k;
  if (k == 0) {
    *o++ = '\r';
    *o++ = '\n';
    k = 1;
  }
  while (k + 64 <= size) {
    // A mark in the next 32 bytes: the byte loop below stops at it.
    if (kMarked && Marks(in + k, mark) != 0) break;
    uint32_t bare = BareLineFeeds(in + k);
    if ((bare & (bare - 1)) == 0) {
      // At most one bare LF: the 32 bytes, a CR over the LF's place and the
      // bytes from the LF on after it, with no branch on where it is.
      const size_t i = static_cast<size_t>(__builtin_ctzll(bare | (uint64_t{1} << 32)));
      Copy32(o, in + k);
      o[i] = '\r';
      Copy32(o + i + 1, in + k + i);
      o += 32 + (bare != 0 ? 1 : 0);
    } else {
      size_t start = 0;
      for (; bare != 0; bare &= bare - 1) {
        const size_t i = static_cast<size_t>(__builtin_ctz(bare));
        Copy32(o, in + k + start);
        o += i - start;
        *o++ = '\r';
        start = i;
      }
      Copy32(o, in + k + start);
      o += 32 - start;
    }
    k += 32;
  }
  for (; k < size && !marked(k); ++k) {
    if (IsBare(in, k)) *o++ = '\r';
    *o++ = in[k];
  }
  *kept = k;
  return static_cast<size_t>(o - out);
}

#endif  // QUARLO_CRLF_VECTOR

}  // namespace

bool CrLfFilter::Has(Way way) {
  if (way == Way::kPortable) return true;
#ifdef QUARLO_CRLF_VECTOR
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
#else
  return false;
#endif
}

std::string_view CrLfFilter::Convert(std::string_view bytes, char* scratch) {
  return Convert(bytes, scratch, Has(Way::kVector) ? Way::kVector : Way::kPortable);
}

std::string_view CrLfFilter::Convert(std::string_view bytes, char* scratch, Way way) {
  if (ended_) return bytes.substr(0, 0);
  if (bytes.empty()) return bytes;
#ifdef QUARLO_CRLF_VECTOR
  if (way == Way::kVector) {
    size_t kept = 0;
    const size_t made =
        has_end_mark_
            ? ConvertAvx2<true>(bytes.data(), bytes.size(), after_cr_, end_mark_, scratch, &kept)
            : ConvertAvx2<false>(bytes.data(), bytes.size(), after_cr_, 0, scratch, &kept);
    if (kept < bytes.size()) ended_ = true;
    const std::string_view text = bytes.substr(0, kept);
    if (!text.empty()) after_cr_ = text.back() == '\r';
    return made == 0 ? text : std::string_view(scratch, made);
  }
#else
  (void)way;
#endif
  return ConvertPortable(bytes, scratch);
}

std::string_view CrLfFilter::ConvertPortable(std::string_view bytes, char* scratch) {
  // Text already in CR LF comes out as one piece, the bytes themselves.
  std::string_view first;
  size_t used = 0;
  int pieces = 0;
  Feed(bytes, [&](std::string_view piece) {
    if (++pieces == 1) {
      first = piece;
      return;
    }
    if (pieces == 2) {
      std::memcpy(scratch, first.data(), first.size());
      used = first.size();
    }
    std::memcpy(scratch + used, piece.data(), piece.size());
    used += piece.size();
  });
  return pieces == 1 ? first : std::string_view(scratch, used);
}

}  // namespace dos
