// Text on its way to a DOS screen: every LF that no CR comes before goes
// out as CR LF, so that Unix text does not stair-step; every other byte
// goes out as it is.
#pragma once

#include <cstring>
#include <string_view>

namespace dos {

class CrLfFilter {
 public:
  // Hands `bytes` to `emit` (a callable taking a std::string_view) in
  // pieces, with a CR before each bare LF. A CR at the end of one call
  // still covers an LF at the start of the next.
  template <typename Emit>
  void Feed(std::string_view bytes, Emit&& emit) {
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
  // A new text: an LF at its start is bare whatever ended the last one.
  void Reset() { after_cr_ = false; }

 private:
  bool after_cr_ = false;
};

}  // namespace dos
