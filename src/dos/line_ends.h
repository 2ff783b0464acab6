// Text on its way to a DOS screen: every LF that no CR comes before goes
// out as CR LF, so that Unix text does not stair-step; every other byte
// goes out as it is.
#pragma once

#include <string_view>

namespace dos {

class CrLfFilter {
 public:
  // Hands `bytes` to `emit` (a callable taking a std::string_view) in
  // pieces, with a CR before each bare LF. A CR at the end of one call
  // still covers an LF at the start of the next.
  template <typename Emit>
  void Feed(std::string_view bytes, Emit&& emit) {
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && !after_cr_) {
        emit(bytes.substr(start, i - start));
        emit(std::string_view("\r"));
        start = i;  // the LF itself goes out with the next piece
      }
      after_cr_ = bytes[i] == '\r';
    }
    emit(bytes.substr(start));
  }
  // A new text: an LF at its start is bare whatever ended the last one.
  void Reset() { after_cr_ = false; }

 private:
  bool after_cr_ = false;
};

}  // namespace dos
