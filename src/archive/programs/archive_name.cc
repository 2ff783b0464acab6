/*
 * Adds a default extension to a DOS name only when no dot follows its last backslash, slash or
 * colon.
 */
#include "archive/programs/archive_name.h"

namespace archive {

std::string WithDefaultExtension(const std::string& dos_name, std::string_view extension) {
  size_t last = dos_name.find_last_of("\\/:");
  std::string_view base = last == std::string::npos ? std::string_view(dos_name)
                                                    : std::string_view(dos_name).substr(last + 1);
  // "GAMES." stays as typed, while "..\GAMES" gains the extension.
  if (base.find('.') != std::string_view::npos) return dos_name;
  std::string named = dos_name;
  named += '.';
  named += extension;
  return named;
}

}  // namespace archive
