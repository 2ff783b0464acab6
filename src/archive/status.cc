/*
 * Maps each status to a fixed phrase for the caller. The phrases are string literals, so the
 * pointer stays valid for the whole program and must not be freed. They carry no capital or full
 * stop of their own unless a term needs it, so that a program can set them inside a longer line.
 */
#include "archive/status.h"

namespace archive {

const char* StatusText(Status status) {
  // There is no default case, which lets a compiler warn when a new status has no phrase.
  switch (status) {
    case Status::kOk:
      return "ok";
    case Status::kNotFound:
      return "file not found";
    case Status::kReadError:
      return "read error";
    case Status::kNotRegularFile:
      return "not a regular file (a pipe, socket or device)";
    case Status::kNotZip:
      return "not a ZIP file";
    case Status::kBadDirectory:
      return "the central directory is damaged";
    case Status::kBadLocalHeader:
      return "the member's local header is damaged";
    case Status::kTruncated:
      return "the archive is truncated";
    case Status::kCorrupt:
      return "the compressed data is damaged";
    case Status::kUnsupportedMethod:
      return "unsupported compression method";
    case Status::kEncrypted:
      return "encrypted, skipped";
    case Status::kBadCrc:
      return "CRC error";
    case Status::kBadSize:
      return "length differs from the directory";
    case Status::kOutOfMemory:
      return "not enough memory";
    // One status covers two causes, so the phrase names both.
    case Status::kDictionaryTooLarge:
      return "damaged, or needs a larger LZMA dictionary than allowed";
    case Status::kWriteError:
      return "write error";
    case Status::kChanged:
      return "changed while it was packed";
    // 4 GB is 2^32 bytes, one more than a 32-bit size field can hold.
    case Status::kTooLarge:
      return "4 GB or more, too large for the archive";
    case Status::kOverlappingMembers:
      return "members overlap one another, refused";
    case Status::kNameRefused:
      return "the name cannot be used here";
    case Status::kUnpackLimit:
      return "over the unpack limit";
    case Status::kSplitArchive:
      return "the last part of a split archive; its other parts are needed";
  }
  // Reached only by a number outside the cases above; it keeps the result from being null.
  return "unknown error";
}

}  // namespace archive
