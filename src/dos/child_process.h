// Child processes of the interpreter's pipelines: each stage runs in one,
// a built-in command as the child itself, an outside program in its place.
#pragma once

#include <string>
#include <vector>

namespace dos {

// 0 in the child, the child's id in the parent, -1 when none could start.
int StartChild();
// Ends a child without running the parent's exit handlers or flushing its
// buffers a second time.
[[noreturn]] void EndChild(int status);
// Runs the host file `program` in this process with `arguments` (the first
// is the program's own name); no host shell sees them. Returns only when
// the program could not be started.
void ReplaceWithProgram(const std::string& program, const std::vector<std::string>& arguments);
// Waits for the child; its exit status, or 1 when it was killed or lost.
int WaitForChild(int child);

}  // namespace dos
