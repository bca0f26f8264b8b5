/*
 * A ring buffer under one mutex carries bytes from Put to Get, each side sleeping on its own
 * condition variable until the other brings bytes or makes room. End lets the reader drain what is
 * held, while Stop abandons it.
 */
#include "check/copy_feed.h"

#include <algorithm>
#include <cstring>

namespace strata {

CopyFeed::CopyFeed(std::size_t capacity)
    : capacity_(capacity), ring_(std::make_unique_for_overwrite<char[]>(capacity)) {}

void CopyFeed::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    writable_.wait(lock, [this] { return stopped_ || size_ < capacity_; });
    if (stopped_) return;
    // Into the room behind the bytes held, in at most two pieces of the ring.
    const std::size_t n = std::min(capacity_ - size_, bytes.size());
    // With capacity 8, first_ 6 and size_ 1, three bytes start at 7: one goes there, two wrap to
    // the front.
    const std::size_t at = (first_ + size_) % capacity_;
    const std::size_t first_piece = std::min(n, capacity_ - at);
    std::memcpy(ring_.get() + at, bytes.data(), first_piece);
    std::memcpy(ring_.get(), bytes.data() + first_piece, n - first_piece);
    size_ += n;
    lock.unlock();
    readable_.notify_one();
    bytes.remove_prefix(n);
  }
}

void CopyFeed::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  readable_.notify_one();
}

std::size_t CopyFeed::Get(char* buffer, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  readable_.wait(lock, [this] { return stopped_ || ended_ || size_ > 0; });
  // An empty ring here without a stop means End was called.
  if (stopped_ || size_ == 0) return 0;
  const std::size_t n = std::min(size, size_);
  const std::size_t first_piece = std::min(n, capacity_ - first_);
  std::memcpy(buffer, ring_.get() + first_, first_piece);
  std::memcpy(buffer + first_piece, ring_.get(), n - first_piece);
  first_ = (first_ + n) % capacity_;
  size_ -= n;
  lock.unlock();
  writable_.notify_one();
  return n;
}

void CopyFeed::Stop() {
  {
    // Setting the flag under the mutex keeps a waiter from testing the old value and then missing
    // the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  readable_.notify_all();
  writable_.notify_all();
}

}  // namespace strata
