// Tests that need something from outside the repository (a program another
// part builds, an independent tool, a legacy archive) skip with the reason
// where it is missing, and fail instead under QUARLO_REQUIRE_FIXTURES=1, as
// CI runs them, so that a missing piece never passes there unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quarlo_test {

inline bool FixturesRequired() {
  const char* value = std::getenv("QUARLO_REQUIRE_FIXTURES");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace quarlo_test

// Use in the test body itself: it returns from the test.
#define QUARLO_NEED(condition, reason)         \
  do {                                         \
    if (!(condition)) {                        \
      if (::quarlo_test::FixturesRequired()) { \
        GTEST_FAIL() << "missing: " << reason; \
      } else {                                 \
        GTEST_SKIP() << "missing: " << reason; \
      }                                        \
    }                                          \
  } while (0)
