#pragma once
// A private temporary file for bytes that must be kept aside without
// holding them in memory: standard input read twice, a copy checked before
// it is let out, the lines of a listing kept to be scrolled back. It is
// created under a random name (O_EXCL, mode 0600) in $TMPDIR or /tmp and
// unlinked at once, so nothing is left behind on any way out.

#include <cstdint>
#include <string>
#include <string_view>

namespace strata {

class PrivateSpool {
 public:
  /// Creates the file; raises the file condition of the failure.
  PrivateSpool();
  ~PrivateSpool();
  PrivateSpool(const PrivateSpool&) = delete;
  PrivateSpool& operator=(const PrivateSpool&) = delete;

  /// Adds bytes at the end (buffered; reads see them).
  void Append(std::string_view bytes);
  /// The number of bytes appended so far.
  std::uint64_t size() const { return written_ + buffer_.size(); }
  /// Replaces `out` with up to `count` bytes from `offset`; fewer at the end.
  void ReadAt(std::uint64_t offset, std::size_t count, std::string& out);
  /// Writes the whole content to the descriptor, from the start.
  void CopyTo(int fd);
  /// Forgets the content: the file is empty again.
  void Clear();

 private:
  void Flush();

  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::string buffer_;
};

}  // namespace strata
