// A counting operator new for the test binaries that show an operation
// allocates nothing: link counting_new.cc in and compare AllocationCount()
// before and after.
#pragma once

namespace dos_test {

long AllocationCount();

}  // namespace dos_test
