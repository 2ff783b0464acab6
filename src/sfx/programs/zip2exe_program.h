// ZIP2EXE: makes a self-extracting program of a ZIP (ZIP2EXE base writes
// BASE.EXE into the current directory): the DOS stub, then the ZIP with
// its offsets moved.
#pragma once

namespace sfx {

int Zip2ExeMain(int argc, char** argv);

}  // namespace sfx
