// The source every member of a writer program is read through: a host file
// that stops giving bytes once a break or a hang-up has come, so that even
// a long member ends the run within a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/input_source.h"

namespace archive {

// Whether a break (SIGINT) or a hang-up (SIGHUP) has come.
bool Interrupted();

class StoppableSource : public HostFileSource {
 public:
  long Read(uint8_t* buffer, size_t n) override;
};

}  // namespace archive
