/*
 * Maps a ZIP method number to its names and decoder, for extraction and for the listing, and
 * copies stored members, which need no decompression.
 */
#include "zip/methods.h"

#include "zip/zip_format.h"

namespace zip {

namespace {

// The four Reduced methods share one function; ExtractMember passes the number along in
// MethodParams. The order of the rows does not matter to the search.
const MethodInfo kMethods[] = {
    {kStored, "Stored", "Extracting", CopyStored},
    {kShrunk, "Shrunk", "Unshrinking", Unshrink},
    {kReduced1, "Reduced1", "Expanding", Unreduce},
    {kReduced2, "Reduced2", "Expanding", Unreduce},
    {kReduced3, "Reduced3", "Expanding", Unreduce},
    {kReduced4, "Reduced4", "Expanding", Unreduce},
    {kImploded, "Imploded", "Exploding", Explode},
    {kTokenized, "Tokenizd", "", nullptr},
    {kDeflated, "Deflated", "Inflating", Inflate},
    {kDeflate64, "Deflat64", "Inflating", Inflate64},
    {kTerseOld, "Terse", "", nullptr},
    {kBzip2, "BZip2", "Unpacking", Bunzip2},
    {kLzma, "LZMA", "Unpacking", Unlzma},
    {kZstd, "Zstd", "", nullptr},
    {kXz, "XZ", "", nullptr},
    {kJpeg, "JPEG", "", nullptr},
    {kWavPack, "WavPack", "", nullptr},
    {kPpmd, "PPMd", "", nullptr},
    {kAes, "AES", "", nullptr},
};

}  // namespace

const MethodInfo* FindMethod(uint16_t method) {
  // By reference, because the entry's address is returned; that of a loop copy would dangle.
  for (const MethodInfo& info : kMethods) {
    if (info.method == method) return &info;
  }
  return nullptr;
}

archive::Status CopyStored(archive::MemberInput& in, const MethodParams&,
                           archive::MemberOutput& out) {
  // The declared length ends the loop, not the end of the input: input that runs out before it is
  // an error.
  while (!out.complete()) {
    const uint8_t* data = nullptr;
    size_t n = in.Next(&data);
    if (n == 0) return in.OutOfData();
    if (!out.Write(data, n)) return archive::Status::kWriteError;
  }
  return archive::Status::kOk;
}

}  // namespace zip
