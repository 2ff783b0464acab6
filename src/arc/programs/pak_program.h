// PAK as the door uses it: "PAK A /WA [/C] archive" packs every plain file
// of the current directory into the archive named by a DOS path, written
// whole under a temporary name and then renamed over any archive of that
// name. /C asks for the ARC-compatible form; both forms hold only ARC's
// methods here, so they differ in the default extension alone.
#pragma once

namespace arc {

int PakMain(int argc, char** argv);

}  // namespace arc
