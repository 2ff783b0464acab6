// Menu choice E: a self-extracting program of the found ZIP, made in the
// work directory and copied beside the ZIP under its name with ".EXE". The
// cleanup line is written once the work directory is removed, before the
// caller is told where the file is, and only when a program was made.
#pragma once

void MakeSelfExtractor();
