// The running program's own file, for the programs that find what was
// installed beside them (the interpreter its archivers, ZIP2EXE its stub).
#pragma once

#include <string>

namespace dos {

// From /proc/self/exe; empty when unknown.
std::string SelfExecutable();

}  // namespace dos
