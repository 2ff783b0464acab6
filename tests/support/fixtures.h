// Tests that need something from outside the repository: the legacy DOS
// archives beside the checkout, or an independent tool that
// scripts/install-deps installs. Where it is missing the test is skipped and
// says why, except under QUARLO_REQUIRE_FIXTURES=1 (CI sets it), where a
// missing fixture fails the test: a run there cannot go green on nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quarlo_test {

inline bool FixturesRequired() {
  const char* value = std::getenv("QUARLO_REQUIRE_FIXTURES");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace quarlo_test

// Skips (or, when fixtures are required, fails) the test unless `present`.
// Like GTEST_SKIP it returns from the function it stands in.
#define QUARLO_NEED_FIXTURE(present, reason)                                 \
  do {                                                                       \
    if (!(present)) {                                                        \
      if (::quarlo_test::FixturesRequired()) FAIL() << "missing " << reason; \
      GTEST_SKIP() << reason;                                                \
    }                                                                        \
  } while (0)
