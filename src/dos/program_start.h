// The start of every program of ours: the drive map read from the
// environment and entered at the directory the program was started in,
// and a set-up problem reported in one wording on standard error, never
// where the caller reads.
#pragma once

#include <string>
#include <string_view>

namespace dos {

class DriveMap;

// Loads `drives` from the QUARLO_DRIVE_* variables and enters the host's
// current directory on it. False with the problem in *error: the current
// directory cannot be read, a variable is bad, or the directory lies on no
// mapped drive (the message then lists the drives).
bool StartDriveMap(DriveMap* drives, std::string* error);

// Writes "<program>: <problem>" and a line end on standard error.
void ReportSetUpError(std::string_view program, std::string_view problem);

// The command tail DOS gives a program started with these arguments: the
// arguments after the program's name, joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// A program writing to the caller sees a hung-up caller as a failed write,
// never as the end of the program.
void IgnoreBrokenPipe();

}  // namespace dos
