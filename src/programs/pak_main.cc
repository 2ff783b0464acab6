// PAK: packs the current directory into an ARC or PAK archive for the door
// (PAK A /WA [/C] archive).
#include "arc/programs/pak_program.h"

int main(int argc, char** argv) { return arc::PakMain(argc, argv); }
