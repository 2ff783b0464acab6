// The interpreter's messages, as DOS shows them to the caller. Each is
// written as one line (CR LF after it), on standard output.
#pragma once

#include "dos/dos_error.h"

namespace shell {

inline constexpr char kBadCommand[] = "Bad command or file name";
inline constexpr char kSyntaxError[] = "Syntax error";
inline constexpr char kFileCreationError[] = "File creation error";
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kAccessDenied[] = "Access denied";
inline constexpr char kInvalidDrive[] = "Invalid drive specification";
inline constexpr char kPathNotFound[] = "Path not found";
inline constexpr char kRequiredParameterMissing[] = "Required parameter missing";
inline constexpr char kTooManyParameters[] = "Too many parameters";
inline constexpr char kCopiedOntoItself[] = "File cannot be copied onto itself";
inline constexpr char kInsufficientDiskSpace[] = "Insufficient disk space";
inline constexpr char kOneFileCopied[] = "        1 file(s) copied";
inline constexpr char kNoFileCopied[] = "        0 file(s) copied";
inline constexpr char kAreYouSure[] = "Are you sure (Y/N)?";
inline constexpr char kEchoIsOn[] = "ECHO is on";
inline constexpr char kInsufficientMemory[] = "Insufficient memory";

// The message for a DOS error number a path or file gave: "Invalid drive
// specification", "Path not found", "File not found" or "Access denied".
inline const char* MessageFor(int dos_error) {
  switch (dos_error) {
    case dos::kInvalidDrive:
      return kInvalidDrive;
    case dos::kPathNotFound:
      return kPathNotFound;
    case dos::kFileNotFound:
      return kFileNotFound;
    default:
      return kAccessDenied;
  }
}

}  // namespace shell
