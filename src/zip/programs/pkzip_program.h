// PKZIP as the door uses it: "PKZIP -V base" lists the ZIP named by base
// (".ZIP" added when base has no extension). Creating archives is not ours
// to do here; any other option says so.
#pragma once

namespace zip {

int PkzipMain(int argc, char** argv);

}  // namespace zip
