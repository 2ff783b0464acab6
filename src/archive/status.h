// What can go wrong reading or writing an archive, as one small set of
// numbers. Decoders, the directory reader, the encoders and the writers
// return these; only the programs turn them into messages for the caller
// (StatusText gives the wording).
#pragma once

namespace archive {

enum class Status {
  kOk = 0,
  kNotFound,            // the archive file does not exist
  kReadError,           // the host refused a read
  kNotRegularFile,      // the name is a FIFO, socket or device: never read
  kNotZip,              // no end-of-central-directory record
  kBadDirectory,        // the central directory is damaged
  kBadLocalHeader,      // a member's local header is missing or damaged
  kTruncated,           // the data ends before the member does
  kCorrupt,             // the compressed data makes no sense
  kUnsupportedMethod,   // a method this reader does not decode
  kEncrypted,           // the member is encrypted; never prompted for
  kBadCrc,              // decoded, but the CRC-32 differs
  kBadSize,             // decoded, but the length differs from the directory's
  kOutOfMemory,         // a library could not get the memory it needs
  kDictionaryTooLarge,  // LZMA data reaching past the dictionary we allow
  kWriteError,          // the sink refused the bytes
  kChanged,             // a file being packed read otherwise the second time
  kTooLarge,            // a member too large for the format's fields (4 GB or more)
  kOverlappingMembers,  // two members share bytes of the archive: refused whole
  kNameRefused,         // a file of the member's name cannot be put in place
  kUnpackLimit,         // writing the member would pass the run's unpack limit
  kSplitArchive,        // the last part of a split archive: the others hold the members
};

// A short lower-case phrase ("CRC error"), never empty.
const char* StatusText(Status status);

}  // namespace archive
