#include "zip/member_layout.h"

#include <algorithm>
#include <vector>

#include "zip/member_reader.h"
#include "zip/zip_format.h"

namespace zip {

namespace {

struct Span {
  uint64_t start;
  uint64_t end;  // one past the last byte
};

// The member's local header, name, extra field and data, cut at the end of
// the file (a member of a truncated archive claims bytes that are not
// there). Without a readable local header, the header's own 30 bytes.
archive::Status MemberSpan(archive::ArchiveFile& file, const Entry& entry, Span* span) {
  const uint64_t size = file.Size();
  span->start = entry.local_header_offset;
  uint64_t data = 0;
  archive::Status status = FindMemberData(file, entry, &data);
  if (status == archive::Status::kReadError) return status;
  if (status == archive::Status::kTruncated) {
    span->end = span->start;  // not in the file: it shares no bytes
  } else if (status != archive::Status::kOk) {
    span->end = span->start + kLocalHeaderSize;
  } else if (data >= size) {
    span->end = data;
  } else {
    span->end = data + std::min(entry.compressed_size, size - data);
  }
  return archive::Status::kOk;
}

}  // namespace

archive::Status CheckMembersApart(const ZipArchive& archive) {
  archive::ArchiveFile& file = archive.file();
  // In directory order first: each member must start where the last one
  // ended or later.
  {
    DirectoryReader reader(archive);
    Entry entry;
    uint64_t end = 0;
    bool in_order = true;
    while (in_order && reader.Next(&entry)) {
      Span span;
      if (MemberSpan(file, entry, &span) != archive::Status::kOk)
        return archive::Status::kReadError;
      if (span.start < end) in_order = false;
      end = span.end;
    }
    if (in_order) return archive::Status::kOk;
  }
  // Out of order: sorted, each must start where the one before it ended.
  std::vector<Span> spans;
  DirectoryReader reader(archive);
  Entry entry;
  while (reader.Next(&entry)) {
    Span span;
    if (MemberSpan(file, entry, &span) != archive::Status::kOk) return archive::Status::kReadError;
    spans.push_back(span);
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) return archive::Status::kOverlappingMembers;
  }
  return archive::Status::kOk;
}

}  // namespace zip
