// TextSink: where the runner's text goes. Each Write is handed to its
// destination whole, so lines from different writers never interleave.
#pragma once

#include <string>
#include <string_view>

namespace runner {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// Writes to a file descriptor with one write(2) per call (retrying short
// writes, and waiting for a non-blocking descriptor to drain). Failed
// writes are dropped; a closed pipe raises SIGPIPE as usual.
class FdSink final : public TextSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view text) override;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Collects everything written, for tests and for building text in pieces.
class StringSink final : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace runner
