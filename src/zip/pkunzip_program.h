// PKUNZIP: "PKUNZIP [option] base [filespec...]" with the options
//   (none) extract every member into the current directory, keeping files
//          that are already there;
//   -o     the same, replacing them;
//   -c     type the members that match the filespecs (all of them when none
//          is given) to the caller, continuously;
//   -cm    the same, pausing after each screenful for the caller's Enter;
//   -t     test every member;
//   -v     list the archive as PKZIP -V does.
// Option letters are taken without regard to case ("-C" is "-c", "-CM"
// is "-cm").
#pragma once

namespace zip {

int PkunzipMain(int argc, char** argv);

}  // namespace zip
