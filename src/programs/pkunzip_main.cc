// PKUNZIP: types, tests and extracts the members of a ZIP.
#include "zip/programs/pkunzip_program.h"

int main(int argc, char** argv) { return zip::PkunzipMain(argc, argv); }
