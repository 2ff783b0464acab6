// Makes seed inputs for the fuzz targets.
//
//   fuzz_make_seeds LEGACY_DIR OUT_DIR
//
// From the real DOS archives beside the checkout, at run time, so that
// those archives are never copied into the repository: for every archive
// and every method in it, its smallest member becomes a one-member ZIP
// (zip_directory, sfx_program) and a raw stream (zip_decoders, sfx_decoders); the stored
// members' bytes, cut to 16 KB, become files to pack (lzh_roundtrip,
// arc_roundtrip).
//
//   fuzz_make_seeds --fixtures OUT_DIR
//
// The small seeds kept in the repository (tests/fuzz/corpus), made from the
// tests' own crafted members and board files; run again to remake them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "decoder_input.h"
#include "hand_streams.h"
#include "test_packers.h"
#include "zip/member_reader.h"
#include "zip/zip_archive.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace fs = std::filesystem;

namespace {

// Counts WriteSeed's runs, so one ZIP seed adds two: itself and its copy for sfx_program. main
// prints the total.
int written = 0;

// Makes the folder with its parents if needed and replaces a seed of the same name, so a repeated
// run renews files instead of piling them up. The call to itself goes one level deep, because the
// copy's folder is named sfx_program and fails the test.
void WriteSeed(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
  ++written;
  // A ZIP seeds the making of a self-extracting program of it too.
  if (dir.filename() == "zip_directory") WriteSeed(dir.parent_path() / "sfx_program", name, bytes);
}

// Gives exactly n bytes or, when the read fails, an empty string. The buffer is allocated before
// anything is read, so the caller must bound n; SeedsOf does so with its limit on compressed_size.
std::string ReadRange(archive::ArchiveFile& file, uint64_t offset, uint64_t n) {
  std::string bytes(n, '\0');
  if (archive::ReadExactly(file, offset, reinterpret_cast<uint8_t*>(bytes.data()), n) !=
      archive::Status::kOk) {
    return "";
  }
  return bytes;
}

// Works in two passes: the directory walk picks one entry for each method, then each pick is cut
// out of the archive and wrapped again. The packed bytes are copied without decoding, so the
// entry's CRC and lengths still describe them. An archive that does not open gives no seeds and
// does not stop the run.
void SeedsOf(const fs::path& zip_path, const fs::path& out) {
  std::string bytes = zip_test::ReadFile(zip_path.string());
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  zip::ZipArchive archive;
  if (archive.Open(&file) != archive::Status::kOk) return;
  zip::DirectoryReader reader(archive);
  std::map<uint16_t, zip::Entry> smallest;
  zip::Entry entry;
  while (reader.Next(&entry)) {
    // The limit is 64 << 10 = 65536 packed bytes, and a member of exactly that size still passes.
    // A method whose members are all larger, encrypted or not plain files gets no seed from this
    // archive.
    if (!entry.is_plain_file() || entry.encrypted() || entry.compressed_size > (64 << 10)) continue;
    auto it = smallest.find(entry.method);
    // The strict comparison keeps the first of equals: with packed sizes 900, 400 and 400 the
    // second member stays.
    if (it == smallest.end() || entry.compressed_size < it->second.compressed_size)
      smallest[entry.method] = entry;
  }
  const std::string stem = zip_path.stem().string();
  for (const auto& [method, e] : smallest) {
    uint64_t data_offset = 0;
    // A member whose data cannot be found costs only its own method's seeds; the loop goes on with
    // the next method.
    if (zip::FindMemberData(file, e, &data_offset) != archive::Status::kOk) continue;
    std::string packed = ReadRange(file, data_offset, e.compressed_size);
    zip_test::TestMember member;
    member.name = e.name;
    member.method = e.method;
    // The flags must travel with the packed bytes, here and in the decoder seed: for an Imploded
    // member, bits 1 and 2 tell the window size and the number of trees.
    member.flags = e.flags;
    member.data = packed;
    member.uncompressed_size = e.uncompressed_size;
    member.crc = e.crc;
    // One entry for each method makes the name unique within an archive: method 8 of GAMES.ZIP
    // becomes GAMES-m8.
    const std::string name = stem + "-m" + std::to_string(method);
    WriteSeed(out / "zip_directory", name, zip_test::BuildZip({member}));
    // Method 0 is stored, so its packed bytes are already the plain file and can feed the packing
    // targets without a decoder.
    if (method != 0) {
      std::string seed = quarlo_fuzz::DecoderSeed(
          method, e.flags, static_cast<uint32_t>(e.uncompressed_size), packed);
      WriteSeed(out / "zip_decoders", name, seed);
      WriteSeed(out / "sfx_decoders", name, seed);
    } else {
      std::string plain = packed.substr(0, 16 << 10);
      WriteSeed(out / "arc_roundtrip", name, plain);
      WriteSeed(out / "pak_roundtrip", name, plain);
      // lzh_roundtrip takes its first byte as an index into its read sizes; 0 selects 65536, more
      // than the 16384 bytes a file has here at most.
      WriteSeed(out / "lzh_roundtrip", name, std::string(1, '\0') + plain);
    }
  }
}

// Gives exactly n bytes of text with long repeats that are never quite whole lines: each line ends
// with the length of the text before it, so the first three end in 0, 47 and 95. The last line may
// be cut anywhere.
std::string Text(size_t n) {
  std::string s;
  while (s.size() < n)
    s += "The quick brown fox jumps over the lazy dog " + std::to_string(s.size()) + "\r\n";
  s.resize(n);
  return s;
}

// Makes a drop file of twelve lines: nine fixed ones, then mode, level and "30". The last line
// gets its line end too.
std::string DropFile(const std::string& line_end, const std::string& mode,
                     const std::string& level) {
  std::string text;
  for (const char* line : {"MY BOARD", "JOHN", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JANE",
                           "DOE", "SPRINGFIELD"}) {
    text += std::string(line) + line_end;
  }
  return text + mode + line_end + level + line_end + "30" + line_end;
}

// All content comes from literals and fixed arithmetic, without random numbers or a clock, so the
// corpus can be remade. Names must be unique within a target's folder, since a later seed
// overwrites an earlier one; the streams and the crafted archives share zip_directory.
void FixtureSeeds(const fs::path& out) {
  using zip_test::TestMember;
  const std::string text = Text(3000);

  // Hand-made streams of each method of ours, and Deflate from zlib.
  std::vector<zip_test::ImplodeStep> steps;
  // These sixty bytes are all different, because 251 is prime: the values run 0, 7, 14 up to 245
  // at i = 35, then go on from 1.
  for (int i = 0; i < 60; ++i) steps.push_back({(i * 7) % 251, 0, 0});
  steps.push_back({-1, 21, 20});
  steps.push_back({-1, 3, 90});
  const std::string imploded = zip_test::Expand(steps);
  // In reduced1, 144 opens a copy: 0x01 gives length 1 + 3 = 4 and the next byte distance 2 + 1 =
  // 3, so ABC grows to ABCABCA. In reduced4, 0x10 gives length 0 + 3 and distance 256 + 0 + 1 =
  // 257, before the start of the output, where the bytes count as zeros.
  const std::string reduced_plain = "ABCABCA";
  const std::string deflated_text = Text(600);
  // The shrunk row goes through a partial clear. Codes A, B, 257, A give ABABA and define 257 =
  // AB, 258 = BA, 259 = ABA. The pair 256, 2 drops 258 and 259, which no code extends, but keeps
  // 257, the prefix of 259. After C, the freed 258 means AC, so 258 and 257 finish ABABACACAB.
  struct Stream {
    const char* name;
    uint16_t method, flags;
    std::string packed, plain;
  } streams[] = {
      {"shrunk", 1, 0,
       zip_test::ShrinkCodes({{'A', 9},
                              {'B', 9},
                              {257, 9},
                              {'A', 9},
                              {256, 9},
                              {2, 9},
                              {'C', 9},
                              {258, 9},
                              {257, 9}}),
       "ABABACACAB"},
      {"reduced1", 2, 0, zip_test::ReduceBytes({'A', 'B', 'C', 144, 0x01, 2}), reduced_plain},
      {"reduced4", 5, 0, zip_test::ReduceBytes({'Q', 144, 0x10, 0}),
       std::string("Q") + std::string(3, '\0')},
      {"imploded", 6, 0, zip_test::ImplodeStream(false, false, steps), imploded},
      {"imploded-8k-3trees", 6, 6, zip_test::ImplodeStream(true, true, steps), imploded},
      {"deflated", 8, 0, zip_test::RawDeflate(deflated_text), deflated_text},
      // Deflate without length 258 means the same in Deflate64.
      {"deflate64", 9, 0, zip_test::RawDeflate("abcdefgh"), "abcdefgh"},
  };
  for (const Stream& st : streams) {
    std::string seed = quarlo_fuzz::DecoderSeed(st.method, st.flags,
                                                static_cast<uint32_t>(st.plain.size()), st.packed);
    // zip_decoders turns method 8 into 9, which has its own row here, and sfx_decoders returns at
    // once on 9, so each target is spared the method it does not test.
    if (st.method != 8) WriteSeed(out / "zip_decoders", st.name, seed);
    if (st.method != 9) WriteSeed(out / "sfx_decoders", st.name, seed);
    WriteSeed(out / "zip_directory", st.name,
              zip_test::BuildZip(
                  {TestMember::Packed("A.DAT", st.method, st.flags, st.packed, st.plain)}));
  }

  // Archives around the directory's edges.
  TestMember stored = TestMember::Stored("README.TXT", "hello\r\n");
  TestMember zip64 = TestMember::Stored("BIG.DAT", "x");
  zip64.zip64 = true;
  TestMember described = TestMember::Packed("D.TXT", 8, 0, zip_test::RawDeflate(text), text);
  described.descriptor = true;
  TestMember encrypted = TestMember::Stored("SECRET.TXT", "abc");
  // Bit 0 marks the member as encrypted; the data itself stays plain.
  encrypted.flags = 1;
  TestMember pointing = TestMember::Stored("AGAIN.TXT", "hello\r\n");
  // The directory record leads to offset 0, the local header of README.TXT, when that member is
  // put first. Both hold the same text, so CRC and lengths agree.
  pointing.local_header_at = 0;
  WriteSeed(out / "zip_directory", "stored", zip_test::BuildZip({stored}));
  WriteSeed(out / "zip_directory", "library-methods",
            zip_test::BuildZip({TestMember::Packed("B.TXT", 12, 0, zip_test::Bzip2(text), text),
                                TestMember::Packed("L.TXT", 14, 2, zip_test::ZipLzma(text), text),
                                TestMember::Symlink("LINK", "README.TXT")}));
  zip_test::ArchiveOptions zip64_end;
  zip64_end.zip64_end = true;
  WriteSeed(out / "zip_directory", "zip64-descriptor",
            zip_test::BuildZip({zip64, described}, zip64_end));
  zip_test::ArchiveOptions prefixed;
  prefixed.prefix = "MZ stub bytes";
  prefixed.comment = "a comment";
  WriteSeed(out / "zip_directory", "prefix-comment-encrypted",
            zip_test::BuildZip({stored, encrypted}, prefixed));
  WriteSeed(out / "zip_directory", "into-another-member", zip_test::BuildZip({stored, pointing}));
  std::string cut = zip_test::BuildZip({stored, described});
  // The directory and end record stand last, so the first half has neither and the reader must
  // walk the local headers.
  WriteSeed(out / "zip_directory", "no-directory", cut.substr(0, cut.size() / 2));

  // Files to pack: empty, runs (with ARC's 0x90), text, every byte value.
  std::string bytes;
  // 37 is odd, so i * 37 % 256 meets every byte value once in 256 steps, and twice in 512.
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>(i * 37 % 256);
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"runs", std::string(300, 'a') + std::string(5, '\x90') + std::string(1000, '\0') + "b"},
      {"text", text},
      {"bytes", bytes},
  };
  for (const auto& [name, file] : files) {
    WriteSeed(out / "arc_roundtrip", name, file);
    WriteSeed(out / "pak_roundtrip", name, file);
    WriteSeed(out / "lzh_roundtrip", name, std::string(1, '\0') + file);
    // Index 1 selects reads of one byte, so the same file reaches the encoder in the smallest
    // pieces.
    WriteSeed(out / "lzh_roundtrip", std::string(name) + "-byte-reads",
              std::string(1, '\1') + file);
  }

  // The board's files: the selector byte, then the file.
  WriteSeed(out / "board_files", "drop-crlf", std::string(1, '\x04') + DropFile("\r\n", "1", "10"));
  WriteSeed(out / "board_files", "drop-lf-quick",
            std::string(1, '\x14') + DropFile("\n", "1", "10"));
  WriteSeed(out / "board_files", "drop-cr", std::string(1, '\x00') + DropFile("\r", "2", "32767"));
  // Covers a blank line, a folder named with and without its last backslash, a level too big for
  // 16 bits, a missing and a negative level, mixed line ends, and a last line without one.
  const std::string control =
      "C:\\FILES 0 Games\r\n"
      "\r\n"
      "C:\\FILES\\ 10 Games again\r\n"
      "D:\\OTHER 99999 Out of reach\n"
      "C:\\NOLEVEL\r\n"
      "\\FILES -5 Negative";
  WriteSeed(out / "board_files", "search", std::string(1, '\x05') + control);
  WriteSeed(out / "board_files", "listing", std::string(1, '\x06') + control);
  WriteSeed(out / "board_files", "listing-paused", std::string(1, '\x16') + control);

  // The caller's keys: every menu choice with its questions and pauses.
  const std::pair<const char*, std::string> sessions[] = {
      {"quit", std::string("\x01") + "Q\r\n"},
      {"view", std::string("\x05") + "V\r\nGAMES\r\n\r\nQ\r\n"},
      {"display-not-found", std::string("\x03") + "d\r\nNOPE.ZIP\r\n\r\nQ\r\n"},
      {"conversions", std::string("\x09") + "S\r\ngames\r\n\r\nP\r\nGAMES\r\n\r\nL\nGAMES\n\n"},
      {"self-extractor", std::string("\x0b") + "E\rSECRET\r\r"},
      {"file-areas", std::string("\x0d") + "F\r\n7\r\n1\r\nN\r\n\r\nF\r\n3\r\nY\r\n\r\nQ\r\n"},
      {"editing", std::string("\x01") + "X\r\n\r\nV\x08"
                                        "V\r\nGA\x7f"
                                        "AMES\r\n\r\n"},
  };
  // Literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: "\x7f" joined to "AMES" in one literal would swallow the A.
  for (const auto& [name, keys] : sessions) WriteSeed(out / "door_input", name, keys);

  // Interpreter lines, as the door sends them and as they go wrong.
  const std::pair<const char*, std::string> lines[] = {
      {"unzip", " /C PKUNZIP -o C:\\FILES\\GAMES"},
      {"pipe-null", " /C ECHO Y|DEL *.* >NUL"},
      {"type-more", " /C TYPE C:\\FILES\\FILES.BBS | MORE"},
      {"append", "/c echo  two  words >>OUT.TXT"},
      {"errors", "/C | a > | b <c"},
  };
  for (const auto& [name, line] : lines) WriteSeed(out / "command_line", name, line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_make_seeds LEGACY_DIR|--fixtures OUT_DIR\n");
    return 2;
  }
  if (std::string(argv[1]) == "--fixtures") {
    FixtureSeeds(argv[2]);
    std::printf("fuzz_make_seeds: %d seeds\n", written);
    return 0;
  }
  fs::path legacy(argv[1]), out(argv[2]);
  // A missing folder is no error: the exit code stays 0, so a checkout without the archives can go
  // on with the seeds it has.
  if (!fs::is_directory(legacy)) {
    std::fprintf(stderr,
                 "fuzz_make_seeds: no legacy archives at %s; the seeds in the repository alone\n",
                 argv[1]);
    return 0;
  }
  for (const auto& f : fs::directory_iterator(legacy)) {
    // The comparison is case-sensitive, and subfolders are not searched: games.zip is passed over.
    if (f.path().extension() == ".ZIP") SeedsOf(f.path(), out);
  }
  std::printf("fuzz_make_seeds: %d seeds from %s\n", written, argv[1]);
  return 0;
}
