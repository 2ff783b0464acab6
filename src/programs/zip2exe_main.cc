// ZIP2EXE: makes a self-extracting program of a ZIP for the door (ZIP2EXE base).
#include "sfx/programs/zip2exe_program.h"

int main(int argc, char** argv) { return sfx::Zip2ExeMain(argc, argv); }
