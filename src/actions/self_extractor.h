// Menu choice E: a self-extracting program of the found ZIP, made in the
// work directory and copied beside the ZIP under its name with ".EXE". The
// cleanup line is written last, once the caller has read where the file is.
#pragma once

void MakeSelfExtractor();
