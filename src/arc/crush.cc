#include "arc/crush.h"

#include <climits>
#include <cstring>

namespace arc {

namespace {

int After(int entry, int first, int last) { return entry == last ? first : entry + 1; }

}  // namespace

CrushEncoder::CrushEncoder() {
  path_.reserve(kEntries);
  for (int e = 0; e < kEntries; ++e) {
    prefix_[e] = kNone;
    last_[e] = static_cast<uint8_t>(e);
    usage_[e] = 0;
  }
  std::memset(marked_, 0, sizeof marked_);
  std::memset(bucket_, 0xff, sizeof bucket_);  // kNone
  std::memset(next_, 0xff, sizeof next_);
}

void CrushEncoder::Start(archive::ByteOutput* out) {
  bits_ = archive::LsbBitWriter(out);
  pending_.clear();
  at_ = 0;
  // Only the strings the last member defined are taken out of the hash:
  // clearing all of it would cost more than a small file's coding. The
  // marks count on.
  for (int e = kFirstString; e < defined_; ++e) bucket_[Hash(prefix_[e], last_[e])] = kNone;
  previous_ = kNone;
  defined_ = kFirstString;
  width_ = 1;
  bump_ = 2;
  flagged_ = true;
  walk_from_ = kFirstString + 1;
  std::memset(window_, 0, sizeof window_);
  window_at_ = 0;
  window_strings_ = 0;
  failed_ = false;
}

void CrushEncoder::Put(const uint8_t* data, size_t n) {
  if (failed_) return;
  pending_.insert(pending_.end(), data, data + n);
  while (CodeOne(false)) {
  }
  if (at_ >= 32 * 1024) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at_));
    at_ = 0;
  }
}

void CrushEncoder::Finish() {
  while (!failed_ && CodeOne(true)) {
  }
  if (flagged_) {
    bits_.Write(1, 1);
    bits_.Write(0, width_);
  } else {
    bits_.Write(kEndCode, width_);
  }
  bits_.AlignToByte();
  pending_.clear();
  at_ = 0;
}

int CrushEncoder::Hash(int prefix, uint8_t byte) {
  uint32_t key = static_cast<uint32_t>(prefix) << 8 | byte;
  return static_cast<int>((key * 2654435761u) >> (32 - 14));
}

int CrushEncoder::Find(int prefix, uint8_t byte) const {
  for (int e = bucket_[Hash(prefix, byte)]; e != kNone; e = next_[e]) {
    if (prefix_[e] == prefix && last_[e] == byte) return e;
  }
  return kNone;
}

void CrushEncoder::Link(int code) {
  int h = Hash(prefix_[code], last_[code]);
  next_[code] = bucket_[h];
  bucket_[h] = static_cast<int16_t>(code);
}

void CrushEncoder::Unlink(int code) {
  int16_t* link = &bucket_[Hash(prefix_[code], last_[code])];
  while (*link != code) link = &next_[*link];
  *link = next_[code];
}

bool CrushEncoder::OnChain(int entry, int code) const {
  for (int e = code; e >= kFirstString; e = prefix_[e]) {
    if (e == entry) return true;
  }
  return false;
}

bool CrushEncoder::CodeOne(bool final) {
  if (at_ == pending_.size()) return false;
  path_.clear();
  int code = pending_[at_];
  path_.push_back(code);
  size_t i = at_ + 1;
  for (; i < pending_.size(); ++i) {
    int next = Find(code, pending_[i]);
    if (next == kNone) break;
    code = next;
    path_.push_back(code);
  }
  // The match might go on in bytes not yet here.
  if (i == pending_.size() && !final) return false;
  size_t use = path_.size();  // codes of the path: the match's length
  int victim = kNone, stop = 0;
  if (previous_ != kNone && defined_ == kEntries) {
    for (;;) {
      if (++mark_ == 0) {  // after 2^32 marks: none may look current
        std::memset(marked_, 0, sizeof marked_);
        mark_ = 1;
      }
      for (size_t k = 0; k < use; ++k) marked_[path_[k]] = mark_;
      victim = Victim(&stop);
      if (marked_[victim] != mark_) break;
      // The string about to be replaced is part of this one: only the
      // part before it goes out (a byte at least, which no walk takes).
      size_t k = 0;
      while (path_[k] != victim) ++k;
      use = k;
    }
    // The new string would be built on the one it replaces.
    if (OnChain(victim, previous_)) {
      failed_ = true;
      return false;
    }
  }
  Send(path_[use - 1]);
  for (size_t k = 0; k < use; ++k) {
    if (path_[k] >= kFirstString) usage_[path_[k]] = 4;
  }
  bool string = path_[use - 1] >= kFirstString;
  window_strings_ += (string ? 1 : 0) - window_[window_at_];
  window_[window_at_] = string ? 1 : 0;
  window_at_ = window_at_ + 1 == kWindowCodes ? 0 : window_at_ + 1;
  bool flagged = window_strings_ < kPlainFrom;
  if (flagged != flagged_) SetForm(flagged);
  if (previous_ != kNone) AddString(previous_, static_cast<uint8_t>(path_[0]), stop, victim);
  if (defined_ - kFirstString >= bump_) {
    ++width_;
    bump_ = flagged_ ? 1 << width_ : (1 << width_) - 256;
  }
  previous_ = path_[use - 1];
  at_ += use;
  return true;
}

void CrushEncoder::SetForm(bool flagged) {
  flagged_ = flagged;
  bump_ = flagged_ ? 1 << width_ : (1 << width_) - 256;
}

void CrushEncoder::Send(int code) {
  if (flagged_) {
    if (code < 256) {
      bits_.Write(0, 1);
      bits_.Write(static_cast<uint32_t>(code), 8);
    } else {
      bits_.Write(1, 1);
      bits_.Write(static_cast<uint32_t>(code - 256), width_);
    }
  } else {
    bits_.Write(static_cast<uint32_t>(code < 256 ? code ^ 0xff : code), width_);
  }
}

int CrushEncoder::Victim(int* stop) const {
  int e = walk_from_;
  int best = kNone, lowest = INT_MAX;
  for (int visited = 0; visited < kEntries - kFirstString; ++visited) {
    int usage = marked_[e] == mark_ ? 4 : usage_[e];
    if (usage < lowest) {
      lowest = usage;
      best = e;
    }
    if (usage - 1 == 0) {
      *stop = e;
      return best;
    }
    e = After(e, kFirstString, kEntries - 1);
  }
  *stop = kNone;  // a whole round
  return best;
}

void CrushEncoder::AddString(int prefix, uint8_t byte, int stop, int victim) {
  int code;
  if (defined_ < kEntries) {
    code = defined_++;
  } else {
    code = victim;
    int e = walk_from_;
    if (stop == kNone) {
      for (int visited = 0; visited < kEntries - kFirstString; ++visited) {
        --usage_[e];
        e = After(e, kFirstString, kEntries - 1);
      }
      // A whole round ends on the string before its start: the next walk
      // begins where this one began.
    } else {
      for (;; e = After(e, kFirstString, kEntries - 1)) {
        --usage_[e];
        if (e == stop) break;
      }
      walk_from_ = After(stop, kFirstString, kEntries - 1);
    }
    Unlink(code);
  }
  prefix_[code] = static_cast<int16_t>(prefix);
  last_[code] = byte;
  usage_[code] = 2;
  Link(code);
}

}  // namespace arc
