#pragma once
// A private temporary file for bytes that must be kept aside without
// holding them in memory: standard input read twice, a copy checked before
// it is let out, the lines of a listing kept to be scrolled back. It is
// created under a random name (O_EXCL, mode 0600) in $TMPDIR or /tmp and
// unlinked at once, so nothing is left behind on any way out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/ports.h"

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

 private:
  void Flush();
  /// Writes the bytes at the end of the file, before what the buffer
  /// holds; false, with errno set and nothing counted as written, when the
  /// system refuses them.
  bool WriteAt(std::string_view bytes);

  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::string buffer_;
};

/// A spool read as a file from its first byte; it can start again.
class SpoolInputFile : public InputFile {
 public:
  explicit SpoolInputFile(std::shared_ptr<PrivateSpool> spool) : spool_(std::move(spool)) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  bool Rewind() override {
    next_ = 0;
    return true;
  }
  /// Reading a spool that no one appends to any more is safe from several
  /// threads at once.
  std::unique_ptr<InputFile> Another() const override {
    return std::make_unique<SpoolInputFile>(spool_);
  }

 private:
  std::shared_ptr<PrivateSpool> spool_;
  std::uint64_t next_ = 0;
  std::string chunk_;
};

/// A spool written as a file: its bytes are appended.
class SpoolOutputFile : public OutputFile {
 public:
  explicit SpoolOutputFile(std::shared_ptr<PrivateSpool> spool) : spool_(std::move(spool)) {}
  void Write(std::string_view bytes) override;
  void Close() override {}

 private:
  std::shared_ptr<PrivateSpool> spool_;
};

}  // namespace strata
