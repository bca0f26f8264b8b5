#pragma once
// Where the terminal's bytes go: the terminal itself, or a buffer in tests.

#include <string_view>

namespace strata {

/// Takes the bytes of one terminal update.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

/// Writes to a file descriptor (standard output), all bytes or as many as
/// the terminal takes: a terminal that is gone is no failure of the
/// program, which then ends with the hang-up.
class FdOutputSink : public OutputSink {
 public:
  explicit FdOutputSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace strata
