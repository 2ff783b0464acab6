#include "archive/dos_names.h"

#include <cstdint>
#include <map>
#include <set>

#include "archive/dos_devices.h"
#include "dos/ascii_case.h"

namespace archive {

namespace {

bool Refused(unsigned char c) {
  static constexpr std::string_view kRefused = " \"*+,/:;<=>?[\\]|";
  return c < 0x20 || c == 0x7f || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

char DosCharacter(unsigned char c) {
  if (Refused(c)) return '_';
  return dos::UpcaseLetter(static_cast<char>(c));
}

// One name cut to 8.3: the part before the last dot (other dots dropped,
// leading dots too) and after it, each of DOS's characters.
struct Parts {
  std::string base;
  std::string extension;
};

Parts Split(std::string_view name) {
  Parts parts;
  // Leading dots go first, so that ".profile" becomes the base PROFILE and not an empty base with
  // an extension.
  size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) start = name.size();
  std::string_view rest = name.substr(start);
  size_t dot = rest.rfind('.');
  std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
  for (char c : base) {
    // Inner dots vanish: "a.b.tar.gz" gives the base ABTAR and the extension GZ.
    if (c != '.') parts.base += DosCharacter(static_cast<unsigned char>(c));
  }
  for (char c : extension) parts.extension += DosCharacter(static_cast<unsigned char>(c));
  if (parts.extension.size() > 3) parts.extension.resize(3);
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string Join(const std::string& base, const std::string& extension) {
  return extension.empty() ? base : base + "." + extension;
}

// The name cut and numbered with the lowest number free: LONGFI~1.TXT,
// then LONGF~10.TXT once the one-digit numbers are gone. Each number is
// tried once for each stem (the cut base, the extension and the number's
// width) whatever the names it comes from, so that many names cut to one
// stem cost one try each, not one for every number given before.
std::string Numbered(const Parts& parts, std::set<std::string>* taken,
                     std::map<std::string, unsigned>* last_number) {
  uint64_t limit = 10;
  for (size_t digits = 1;; ++digits, limit *= 10) {
    std::string stem = parts.base.substr(0, digits < 7 ? 7 - digits : 0);
    unsigned& number = (*last_number)[stem + "." + parts.extension + "~" + std::to_string(digits)];
    if (number < limit / 10) number = limit / 10 - 1;
    while (number + 1 < limit) {
      std::string candidate = NumberedName(parts.base, parts.extension, ++number);
      if (taken->insert(candidate).second) return candidate;
    }
  }
}

}  // namespace

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  // A trailing dot is refused, as "NAME." would otherwise pass as a string distinct from "NAME".
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      unsigned char u = static_cast<unsigned char>(c);
      if (c == '.' || Refused(u) || (c >= 'a' && c <= 'z')) return false;
    }
  }
  return true;
}

bool IsDosDevice(std::string_view name) {
  std::string base = dos::Upcase(name.substr(0, name.find('.')));
  for (const char* device : kDosDevices) {
    if (base == device) return true;
  }
  return false;
}

std::string NumberedName(std::string_view base, std::string_view extension, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::string numbered(base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0));
  numbered += tail;
  return extension.empty() ? numbered : numbered + "." + std::string(extension);
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& host_names) {
  std::vector<std::string> out(host_names.size());
  std::set<std::string> taken;
  // Names that fit as they stand go first, so that a numbered name never
  // takes one of them.
  for (size_t i = 0; i < host_names.size(); ++i) {
    std::string upper = dos::Upcase(host_names[i]);
    if (IsShortName(upper) && !IsDosDevice(upper) && taken.insert(upper).second) out[i] = upper;
  }
  std::map<std::string, unsigned> last_number;
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (!out[i].empty()) continue;
    Parts parts = Split(host_names[i]);
    std::string plain = Join(parts.base.substr(0, 8), parts.extension);
    if (parts.base.size() <= 8 && !IsDosDevice(plain) && taken.insert(plain).second) {
      // Only dots or a long extension were lost, and the cut name is free.
      out[i] = plain;
      continue;
    }
    out[i] = Numbered(parts, &taken, &last_number);
  }
  return out;
}

}  // namespace archive
