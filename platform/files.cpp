#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zarvinek {

TextWriter::~TextWriter() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool TextWriter::Create(std::string_view path) {
  path_ = std::string(path);
  failed_ = false;
  error_.clear();
  pending_.clear();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    Fail("cannot be created", errno);
    return false;
  }
  return true;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0 || failed_)
    return;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      pending_.append(text.substr(start));
      break;
    }
    pending_.append(text.substr(start, feed - start));
    pending_.append("\r\n");
    start = feed + 1;
  }
  if (pending_.size() >= 256 * 1024)
    Flush();
}

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < pending_.size() && !failed_) {
    ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      Fail("cannot be written", put < 0 ? errno : ENOSPC);
    }
  }
  pending_.clear();
}

bool TextWriter::Close() {
  if (fd_ < 0)
    return false;
  Flush();
  if (::close(fd_) != 0 && !failed_)
    Fail("cannot be closed", errno);
  fd_ = -1;
  return !failed_;
}

void TextWriter::Discard() {
  if (fd_ < 0)
    return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
}

void TextWriter::Fail(const char* what, int error_number) {
  if (failed_)
    return;
  failed_ = true;
  error_ = "'" + path_ + "' " + what + ": " + std::strerror(error_number);
}

}  // namespace zarvinek
