// PKZIP: lists a ZIP for the door (PKZIP -V base).
#include "zip/programs/pkzip_program.h"

int main(int argc, char** argv) { return zip::PkzipMain(argc, argv); }
