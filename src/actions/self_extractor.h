// Menu choice E: a self-extracting program of the found ZIP, made in the
// work directory and copied beside the ZIP under its name with ".EXE". The
// cleanup line is written once the commands have run and the door is back
// in its start directory, before the caller is told where the file is.
#pragma once

void MakeSelfExtractor();
