#pragma once
// A bounded stream of bytes from the thread that writes a copy to the thread
// that checks it. The writer waits for room while the reader still reads;
// once the reader has stopped, what the writer gives is dropped, so that a
// check that has its verdict early never holds the copy up.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>

namespace strata {

class CopyFeed {
 public:
  /// Holds at most `capacity` bytes not yet read.
  explicit CopyFeed(std::size_t capacity);
  CopyFeed(const CopyFeed&) = delete;
  CopyFeed& operator=(const CopyFeed&) = delete;

  /// The writer: the bytes, after those given before, waiting for room
  /// while the reader reads; dropped once it has stopped.
  void Put(std::string_view bytes);
  /// The writer: no bytes come after those given.
  void End();
  /// The reader: up to size bytes, waiting until some are there; 0 at the
  /// end and once the feed is stopped.
  std::size_t Get(char* buffer, std::size_t size);
  /// Either side: the reader takes no more bytes, and from here on neither
  /// side waits.
  void Stop();

 private:
  std::mutex mutex_;
  std::condition_variable readable_;
  std::condition_variable writable_;
  const std::size_t capacity_;
  std::unique_ptr<char[]> ring_;
  std::size_t first_ = 0;  // where the bytes not read yet start in the ring
  std::size_t size_ = 0;   // how many there are
  bool ended_ = false;
  bool stopped_ = false;
};

}  // namespace strata
