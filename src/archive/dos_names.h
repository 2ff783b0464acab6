// Host file names in the form DOS archives hold them. A Linux file may
// have any name; a member of ours (ARC, PAK, LZH) holds at most 8.3
// characters, upper case, of the set DOS allows, and two members of one
// archive must never end up with one name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace archive {

// True when `name` already is a DOS 8.3 name exactly: one to eight
// characters, optionally a dot and one to three more, all of DOS's set in
// upper case.
bool IsShortName(std::string_view name);

// True when DOS takes `name` for a device (archive/dos_devices.h): its
// part before the first dot, in any case, is one of the device names.
bool IsDosDevice(std::string_view name);

// Gives each host name of one directory an 8.3 name, unique in the set,
// in the same order. A name that fits as it stands (upper-cased) keeps
// it; in the others the characters DOS refuses (controls, blank,
// " * + , / : ; < = > ? [ \ ] |) become "_" (bytes of 128 and up are code
// page 437 letters, valid on DOS), and they are cut and numbered:
// LONGFILENAME1.TXT and LONGFILENAME2.TXT become LONGFI~1.TXT and
// LONGFI~2.TXT, never taking a name that another file holds as it stands.
// A device's name is numbered too (CON~1, NUL~1.TXT), so that the member
// is a file on DOS.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& host_names);

// The numbered form of a name, as AssignShortNames numbers one: "~" and
// `number` end the base, which is cut so that both fit in eight
// characters; the extension follows as it is. NumberedName("LONGFILE",
// "TXT", 2) is "LONGFI~2.TXT".
std::string NumberedName(std::string_view base, std::string_view extension, unsigned number);

}  // namespace archive
