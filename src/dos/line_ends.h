// Text on its way to a DOS screen: every LF that no CR comes before goes
// out as CR LF, so that Unix text does not stair-step; every other byte
// goes out as it is. A filter given an end mark (TYPE's Ctrl-Z, the
// end-of-file mark of a DOS text file) also ends the text at the first one:
// that byte and all after it are dropped.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace dos {

class CrLfFilter {
 public:
  CrLfFilter() = default;
  explicit CrLfFilter(char end_mark) : has_end_mark_(true), end_mark_(end_mark) {}

  // Hands `bytes` to `emit` (a callable taking a std::string_view) in
  // pieces, with a CR before each bare LF. A CR at the end of one call
  // still covers an LF at the start of the next.
  template <typename Emit>
  void Feed(std::string_view bytes, Emit&& emit) {
    if (has_end_mark_) bytes = BeforeEndMark(bytes);
    const char* data = bytes.data();
    const size_t size = bytes.size();
    size_t start = 0;
    // From one LF to the next (memchr goes a word at a time), looking only
    // at the byte before each.
    for (size_t at = 0; at < size;) {
      const void* lf = std::memchr(data + at, '\n', size - at);
      if (lf == nullptr) break;
      const size_t i = static_cast<size_t>(static_cast<const char*>(lf) - data);
      if (!(i > 0 ? data[i - 1] == '\r' : after_cr_)) {
        emit(bytes.substr(start, i - start));
        emit(std::string_view("\r"));
        start = i;  // the LF itself goes out with the next piece
      }
      at = i + 1;
    }
    if (size > 0) after_cr_ = data[size - 1] == '\r';
    emit(bytes.substr(start));
  }

  // The room Convert may use for `size` bytes: each byte an LF, each given
  // its CR.
  static constexpr size_t ScratchSize(size_t size) { return 2 * size; }

  // The bytes as Feed gives them, in one piece: `bytes` itself (or the part
  // before the end mark) when none of its LFs is bare (text in CR LF is not
  // copied), else the start of
  // `scratch`, which holds ScratchSize(bytes.size()) bytes. For large
  // blocks (TYPE's); where the processor has 32-byte vectors (AVX2) it
  // looks at 32 bytes at a time and copies without a call per line.
  std::string_view Convert(std::string_view bytes, char* scratch);

  // The two ways Convert goes, for the tests: both give the same bytes.
  enum class Way { kPortable, kVector };
  // False for kVector on a processor (or a build) without it.
  static bool Has(Way way);
  std::string_view Convert(std::string_view bytes, char* scratch, Way way);

  // True once the end mark came: nothing more of this text goes out.
  bool ended() const { return ended_; }

  // A new text: an LF at its start is bare whatever ended the last one, and
  // its end mark is still to come.
  void Reset() {
    after_cr_ = false;
    ended_ = false;
  }

 private:
  std::string_view BeforeEndMark(std::string_view bytes) {
    if (ended_) return bytes.substr(0, 0);
    const void* mark = std::memchr(bytes.data(), end_mark_, bytes.size());
    if (mark == nullptr) return bytes;
    ended_ = true;
    return bytes.substr(0, static_cast<size_t>(static_cast<const char*>(mark) - bytes.data()));
  }
  std::string_view ConvertPortable(std::string_view bytes, char* scratch);

  bool after_cr_ = false;
  bool has_end_mark_ = false;
  char end_mark_ = 0;
  bool ended_ = false;
};

}  // namespace dos
