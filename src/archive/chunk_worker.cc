/*
 * Passes one chunk at a time to a worker thread through data_ and n_, guarded by mutex_. pending_
 * stays true until job_ has returned, and Hand, Wait and the destructor all wait for it to clear.
 */
#include "archive/chunk_worker.h"

#include <utility>

namespace archive {

// thread_ is declared last, so the members Run uses exist before it starts.
ChunkWorker::ChunkWorker(Job job) : job_(std::move(job)), thread_([this] { Run(); }) {}

ChunkWorker::~ChunkWorker() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ChunkWorker::Hand(const uint8_t* data, size_t n) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    data_ = data;
    n_ = n;
    pending_ = true;
  }
  changed_.notify_all();
}

void ChunkWorker::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
}

void ChunkWorker::Run() {
  for (;;) {
    const uint8_t* data;
    size_t n;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      data = data_;
      n = n_;
    }
    // Runs unlocked; pending_ keeps data_ and n_ from being replaced meanwhile.
    job_(data, n);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace archive
