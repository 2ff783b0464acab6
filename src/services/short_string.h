// Byte strings of code page 437 with a fixed capacity (1 to 255), held
// inside the variable: storing a longer value keeps its first characters,
// and appending past the capacity drops the rest without notice.
#pragma once

#include <cstring>
#include <string_view>

template <int Capacity>
struct ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  static constexpr int kCapacity = Capacity;

  int length = 0;
  char chars[Capacity + 1] = {};  // zero-terminated, for the DOS services

  void Clear() {
    length = 0;
    chars[0] = 0;
  }
  // The text may lie inside this string (a part of its own value): the
  // bytes are moved, never copied over themselves.
  void Set(std::string_view text) {
    length = 0;
    Append(text);
  }
  void Append(std::string_view text) {
    size_t room = static_cast<size_t>(Capacity - length);
    size_t n = text.size() < room ? text.size() : room;
    std::memmove(chars + length, text.data(), n);
    length += static_cast<int>(n);
    chars[length] = 0;
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  bool empty() const { return length == 0; }
  std::string_view view() const { return std::string_view(chars, static_cast<size_t>(length)); }
  const char* c_str() const { return chars; }
};
