// PKUNZIP: "PKUNZIP [option] base [filespec...]" with the options
//   (none) extract the members into the current directory, keeping files
//          that are already there;
//   -o     the same, replacing them;
//   -c     type the members to the caller, continuously;
//   -cm    the same, pausing after each screenful for the caller's Enter;
//   -t     test the members;
//   -v     list the archive as PKZIP -V does.
// The members are those that match the filespecs (filespec.h), all of
// them when none is given; a filespec that matches nothing says so.
// Option letters are taken without regard to case ("-C" is "-c", "-CM"
// is "-cm").
#pragma once

namespace zip {

int PkunzipMain(int argc, char** argv);

}  // namespace zip
