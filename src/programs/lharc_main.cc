// LHARC: packs the current directory into an LZH archive for the door
// (LHARC a /m archive).
#include "lzh/programs/lharc_program.h"

int main(int argc, char** argv) { return lzh::LharcMain(argc, argv); }
