// A second thread that runs one job on each chunk handed to it while the
// caller goes on: PAK's first pass over a large file squashes a chunk there
// while it is crunched here, so that measuring both LZW forms costs the
// time of one on a machine of two cores; LHARC finds the next chunk's
// matches there while it parses this one.
//
// The caller keeps a chunk untouched until the next Hand (or Wait)
// returns; with two buffers used in turn it works on the other meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace archive {

class ChunkWorker {
 public:
  using Job = std::function<void(const uint8_t* data, size_t n)>;

  explicit ChunkWorker(Job job);
  ~ChunkWorker();  // waits for the chunk in hand, then ends the thread
  ChunkWorker(const ChunkWorker&) = delete;
  ChunkWorker& operator=(const ChunkWorker&) = delete;

  // Waits until the chunk handed before is done, then hands this one.
  void Hand(const uint8_t* data, size_t n);
  // Waits until the chunk in hand is done.
  void Wait();

 private:
  void Run();

  Job job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const uint8_t* data_ = nullptr;
  size_t n_ = 0;
  bool pending_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace archive
