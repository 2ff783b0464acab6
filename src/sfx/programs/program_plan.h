// What a self-extracting program can carry of a ZIP. Members of the DOS
// stub's own methods go in as they are stored, those of other methods the
// ZIP reader decodes are Deflated again; no program is made of a ZIP that
// PKUNZIP would call damaged (a directory that ends early or holds another
// number of records than the end record declares), of one whose members
// overlap, nor of one with a member nobody here can decode (encrypted, or
// of a method we lack): on DOS it would be lost.
#pragma once

#include <string>
#include <vector>

#include "archive/programs/exit_codes.h"
#include "zip/zip_archive.h"

namespace sfx {

// kExitOk with the members to Deflate again in *deflate_again; else the
// exit code (kExitNoArchive for a damaged ZIP or overlapping members,
// kExitMemberProblem for a member that cannot be carried, kExitStopped
// past the unpack limit) with the reason, a sentence, in *problem.
archive::ExitCode PlanProgram(const zip::ZipArchive& zip, std::vector<zip::Entry>* deflate_again,
                              std::string* problem);

}  // namespace sfx
