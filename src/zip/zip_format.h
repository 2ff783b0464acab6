// The constants of the ZIP format, in one place: record signatures and
// sizes, general-purpose flag bits, method numbers and extra-field ids.
// docs/formats/zip.md describes the records they belong to.
#pragma once

#include <cstdint>

namespace zip {

// Record signatures ("PK" and two bytes), read little-endian.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;           // PK\3\4
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;         // PK\1\2
constexpr uint32_t kEndOfCentralDirSignature = 0x06054b50;       // PK\5\6
constexpr uint32_t kZip64EndOfCentralDirSignature = 0x06064b50;  // PK\6\6
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;          // PK\6\7
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;        // PK\7\8

// Fixed sizes of the records, without their variable parts.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndOfCentralDirSize = 22;
constexpr uint32_t kZip64EndOfCentralDirSize = 56;
constexpr uint32_t kZip64LocatorSize = 20;
// The archive comment's length is a 16-bit field, so the end record lies
// within this many bytes of the end of the file.
constexpr uint32_t kMaxCommentSize = 0xffff;

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagImplode8kWindow = 1 << 1;  // method 6
constexpr uint16_t kFlagImplode3Trees = 1 << 2;    // method 6
constexpr uint16_t kFlagLzmaEndMarker = 1 << 1;    // method 14
constexpr uint16_t kFlagDataDescriptor = 1 << 3;
constexpr uint16_t kFlagStrongEncryption = 1 << 6;
constexpr uint16_t kFlagUtf8 = 1 << 11;

// Compression methods.
enum Method : uint16_t {
  kStored = 0,
  kShrunk = 1,
  kReduced1 = 2,
  kReduced2 = 3,
  kReduced3 = 4,
  kReduced4 = 5,
  kImploded = 6,
  kTokenized = 7,
  kDeflated = 8,
  kDeflate64 = 9,
  kTerseOld = 10,
  kBzip2 = 12,
  kLzma = 14,
  kZstd = 93,
  kXz = 95,
  kJpeg = 96,
  kWavPack = 97,
  kPpmd = 98,
  kAes = 99,
};

// Extra-field header ids.
constexpr uint16_t kExtraZip64 = 0x0001;

// A 32-bit (or 16-bit) field holding all ones means "see the ZIP64 record".
constexpr uint32_t kZip64Marker32 = 0xffffffff;
constexpr uint16_t kZip64Marker16 = 0xffff;

// Host systems in the high byte of "version made by".
constexpr uint8_t kHostMsDos = 0;
constexpr uint8_t kHostUnix = 3;

// The file type in the Unix mode a Unix writer keeps in the high 16 bits of
// the external attributes (the values every Unix gives them).
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixDirectory = 0040000;
constexpr uint32_t kUnixLink = 0120000;

// MS-DOS attribute bits in the low byte of the external attributes.
constexpr uint32_t kDosAttrDirectory = 0x10;

}  // namespace zip
