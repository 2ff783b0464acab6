/*
 * Turns symbol counts into code tables, and tokens into a header holding those tables followed by
 * the coded symbols. BlockBits and WriteBlock both go through BuildTables and PutHeader, so the
 * size found for a set of counts is the size later written. The length code gets its frequencies
 * from the same walk that sends the literal/length lengths, which keeps the two in step.
 */
#include "lzh/block_writer.h"

#include "lzh/code_lengths.h"

namespace lzh {

namespace {

// Counts bits instead of writing them, so that sizing and writing share
// every line of the table code.
struct BitCounter {
  uint64_t bits = 0;
  void Write(uint32_t, int count) { bits += count; }
};

struct Tables {
  uint8_t ll_length[kLiteralLengthSymbols] = {};
  uint8_t dist_length[kDistanceSymbols] = {};
  uint8_t lc_length[kLengthCodeSymbols] = {};  // all 0 when the literal table has one symbol
  uint32_t lc_freq[kLengthCodeSymbols] = {};
  int ll_used, dist_used, lc_used;
  int ll_single = 0, dist_single = 0, lc_single = 0;  // the symbol of a one-symbol table
};

int LastUsed(const uint8_t* lengths, int count) {
  while (count > 0 && lengths[count - 1] == 0) --count;
  return count;
}

// With nothing in use the answer is 0, so a block without matches sends a one-symbol distance
// table naming class 0.
int OnlySymbol(const uint32_t* freq, int count) {
  for (int i = 0; i < count; ++i) {
    if (freq[i] != 0) return i;
  }
  return 0;
}

// Walks the literal/length lengths as they are sent: each length, or a
// run of zeros. `emit(symbol, extra_bits, extra_value)`.
template <typename Emit>
void WalkLiteralLengths(const uint8_t* lengths, Emit emit) {
  int n = LastUsed(lengths, kLiteralLengthSymbols);
  for (int i = 0; i < n;) {
    int k = lengths[i++];
    if (k != 0) {
      emit(k + kFirstLengthInCode - 1, 0, 0);
      continue;
    }
    int run = 1;
    while (i < n && lengths[i] == 0) ++i, ++run;
    if (run <= 2) {
      for (int r = 0; r < run; ++r) emit(0, 0, 0);
    } else if (run <= 18) {
      // Four extra bits hold 0 to 15, which covers runs of 3 to 18.
      emit(kShortZeroRun, 4, run - 3);
    } else if (run == 19) {
      // 19 is too long for the short form and too short for the long one, which starts at 20, so
      // it goes as one zero and a run of 18.
      emit(0, 0, 0);
      emit(kShortZeroRun, 4, 15);
    } else {
      emit(kLongZeroRun, kLiteralLengthCountBits, run - 20);
    }
  }
}

void BuildTables(const SymbolCounts& counts, Tables* t) {
  t->ll_used =
      BuildCodeLengths(counts.literal_length, kLiteralLengthSymbols, kMaxCodeLength, t->ll_length);
  if (t->ll_used < 2) t->ll_single = OnlySymbol(counts.literal_length, kLiteralLengthSymbols);
  t->dist_used =
      BuildCodeLengths(counts.distance_class, kDistanceSymbols, kMaxCodeLength, t->dist_length);
  if (t->dist_used < 2) t->dist_single = OnlySymbol(counts.distance_class, kDistanceSymbols);
  t->lc_used = 0;
  // The literal lengths must be final before this walk counts them. A one-symbol literal table
  // sends no lengths, so it needs no length code.
  if (t->ll_used >= 2) {
    WalkLiteralLengths(t->ll_length, [&](int symbol, int, int) { ++t->lc_freq[symbol]; });
    t->lc_used = BuildCodeLengths(t->lc_freq, kLengthCodeSymbols, kMaxCodeLength, t->lc_length);
    if (t->lc_used < 2) t->lc_single = OnlySymbol(t->lc_freq, kLengthCodeSymbols);
  }
}

// The lengths of the length code or of the distance classes.
template <typename Out>
void PutSmallTable(const uint8_t* lengths, int count, int count_bits, bool skip_after_third,
                   Out* out) {
  int n = LastUsed(lengths, count);
  out->Write(n, count_bits);
  for (int i = 0; i < n;) {
    int k = lengths[i++];
    if (k <= kLongestShortLength) {
      out->Write(k, 3);
    } else {
      // For k = 9 this is 64 - 2 = 62 in six bits, 111110.
      out->Write((1u << (k - 3)) - 2, k - 3);  // k - 4 one bits, then a zero
    }
    if (skip_after_third && i == kLengthCodeSkipAfter) {
      int j = i;
      int stop = n < 6 ? n : 6;
      while (j < stop && lengths[j] == 0) ++j;
      // The skip count is sent even when it is 0, as when the table ends right here.
      out->Write(j - i, 2);
      i = j;
    }
  }
}

template <typename Out>
void PutHeader(int symbols, const Tables& t, Out* out, const uint16_t* lc_code) {
  out->Write(symbols, kBlockSizeBits);
  if (t.ll_used >= 2) {
    if (t.lc_used >= 2) {
      PutSmallTable(t.lc_length, kLengthCodeSymbols, kLengthCodeCountBits, true, out);
    } else {
      out->Write(0, kLengthCodeCountBits);
      // A lone symbol has length 0, so the walk below writes its codes with no bits at all.
      out->Write(t.lc_single, kLengthCodeCountBits);
    }
    // This is the same trimmed count at which the walk stops; trailing zeros are not sent.
    out->Write(LastUsed(t.ll_length, kLiteralLengthSymbols), kLiteralLengthCountBits);
    WalkLiteralLengths(t.ll_length, [&](int symbol, int extra_bits, int extra) {
      if (lc_code != nullptr) {
        out->Write(lc_code[symbol], t.lc_length[symbol]);
      } else {
        out->Write(0, t.lc_length[symbol]);
      }
      if (extra_bits > 0) out->Write(extra, extra_bits);
    });
  } else {
    out->Write(0, kLengthCodeCountBits);
    out->Write(0, kLengthCodeCountBits);
    out->Write(0, kLiteralLengthCountBits);
    out->Write(t.ll_single, kLiteralLengthCountBits);
  }
  if (t.dist_used >= 2) {
    PutSmallTable(t.dist_length, kDistanceSymbols, kDistanceCountBits, false, out);
  } else {
    out->Write(0, kDistanceCountBits);
    out->Write(t.dist_single, kDistanceCountBits);
  }
}

}  // namespace

void SymbolCounts::Add(const SymbolCounts& other) {
  for (int i = 0; i < kLiteralLengthSymbols; ++i) literal_length[i] += other.literal_length[i];
  for (int i = 0; i < kDistanceSymbols; ++i) distance_class[i] += other.distance_class[i];
}

uint64_t BlockBits(const SymbolCounts& counts) {
  Tables t;
  BuildTables(counts, &t);
  BitCounter counter;
  // The counter looks only at widths, so a symbol count of 0 and no codes still give the exact
  // header size.
  PutHeader(0, t, &counter, nullptr);
  uint64_t bits = counter.bits;
  bits += CodedBits(counts.literal_length, t.ll_length, kLiteralLengthSymbols);
  for (int c = 0; c < kDistanceSymbols; ++c) {
    uint64_t extra = c > 1 ? c - 1 : 0;
    bits += uint64_t{counts.distance_class[c]} * (t.dist_length[c] + extra);
  }
  return bits;
}

// The counts must cover the tokens: a symbol absent from them may get length 0, and its code would
// then vanish from the stream.
void WriteBlock(const Token* tokens, int count, const SymbolCounts& counts,
                archive::MsbBitWriter* out) {
  Tables t;
  BuildTables(counts, &t);
  uint16_t lc_code[kLengthCodeSymbols];
  uint16_t ll_code[kLiteralLengthSymbols];
  uint16_t dist_code[kDistanceSymbols];
  CanonicalCodes(t.lc_length, kLengthCodeSymbols, lc_code);
  CanonicalCodes(t.ll_length, kLiteralLengthSymbols, ll_code);
  CanonicalCodes(t.dist_length, kDistanceSymbols, dist_code);
  PutHeader(count, t, out, lc_code);
  for (int i = 0; i < count; ++i) {
    int s = tokens[i].symbol;
    out->Write(ll_code[s], t.ll_length[s]);
    if (s < kFirstLengthSymbol) continue;
    uint32_t d = tokens[i].coded_distance;
    int c = DistanceClass(d);
    out->Write(dist_code[c], t.dist_length[c]);
    // The class already gives the top bit, so only those below it follow, and Write has to drop
    // the rest of d. Distance 10 is coded as 9, binary 1001: class 4, then the three bits 001.
    if (c > 1) out->Write(d, c - 1);
  }
}

}  // namespace lzh
