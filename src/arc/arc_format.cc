/*
 * Turns a header's method byte into fixed listing text; a value without a case of its own, the end
 * mark's 0 included, gives "Unknown".
 */
#include "arc/arc_format.h"

namespace arc {

const char* MethodName(uint8_t method) {
  switch (method) {
    case kStored:
      return "Stored";
    case kPacked:
      return "Packed";
    case kSqueezed:
      return "Squeezed";
    case kCrunched:
      return "Crunched";
    case kSquashed:
      return "Squashed";
    case kCrushed:
      return "Crushed";
    case kDistilled:
      return "Distilled";
    default:
      return "Unknown";
  }
}

}  // namespace arc
