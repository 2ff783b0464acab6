// LHARC: packs every plain file of the current directory into a new LZH
// archive for the door (LHARC a /m archive).
#pragma once

namespace lzh {

int LharcMain(int argc, char** argv);

}  // namespace lzh
