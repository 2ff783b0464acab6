// Sinks for the decoders under test: one that counts what it is given, one
// that keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/sink.h"

namespace quarlo_test {

class CountingSink : public archive::Sink {
 public:
  bool Write(const uint8_t*, size_t n) override {
    total += n;
    return true;
  }
  uint64_t total = 0;
};

class StringSink : public archive::Sink {
 public:
  bool Write(const uint8_t* data, size_t n) override {
    bytes.append(reinterpret_cast<const char*>(data), n);
    ++chunks;
    return true;
  }
  std::string bytes;
  int chunks = 0;  // calls of Write
};

}  // namespace quarlo_test
