/*
 * Reads and writes text files over POSIX descriptors, with line ends converted on the way. On
 * reading, raw blocks land in one buffer, are cut and compacted in place there, and go out either
 * as a whole stretch or byte by byte, both ways sharing the same pair of pointers. On writing,
 * converted text gathers in memory and goes out in large pieces; the first error sticks and turns
 * later writes into nothing, so a caller learns the outcome from Close.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zarvinek {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEndOfText = 26;

// Opens without blocking (a FIFO with no writer would otherwise wait
// forever) and keeps the descriptor only for a regular file.
int OpenRegularFile(std::string_view path) {
  std::string terminated(path);
  int fd = ::open(terminated.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return -1;
  struct stat info;
  // The type is asked of the open descriptor, not of the path, so the answer holds for the very
  // file that will be read even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TextReader::~TextReader() {
  Close();
}

bool TextReader::Open(std::string_view path) {
  Close();
  fd_ = OpenRegularFile(path);
  if (fd_ < 0)
    return false;
  // The buffer is allocated at the first successful open and kept through Close, so one reader can
  // go through many files with a single allocation.
  if (buffer_ == nullptr)
    buffer_ = std::make_unique<std::uint8_t[]>(kBufferSize);
  ended_ = false;
  pos_ = end_ = nullptr;
  return true;
}

void TextReader::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  ended_ = true;
  pos_ = end_ = nullptr;
}

std::size_t TextReader::ReadRaw() {
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.get(), kBufferSize);
    if (got > 0)
      return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR)
      continue;
    return 0;  // end of file, or a read error, which ends the text alike
  }
}

std::span<const std::uint8_t> TextReader::NextChunk() {
  if (pos_ != end_) {  // bytes left over from NextByte
    std::span<const std::uint8_t> rest(pos_, end_);
    pos_ = end_;
    return rest;
  }
  // Loops because a block made only of carriage returns shrinks to nothing, and an empty span
  // would tell the caller that the text has ended.
  while (fd_ >= 0 && !ended_) {
    std::size_t size = ReadRaw();
    if (size == 0) {
      ended_ = true;
      break;
    }
    std::uint8_t* data = buffer_.get();
    // The cut comes before the compaction, so bytes after the end mark are never moved; setting
    // ended_ stops further reads while the text before the mark is still returned.
    if (auto* stop = static_cast<std::uint8_t*>(std::memchr(data, kEndOfText, size))) {
      size = static_cast<std::size_t>(stop - data);
      ended_ = true;
    }
    // Drop every carriage return, moving the bytes between them up.
    std::uint8_t* out = static_cast<std::uint8_t*>(std::memchr(data, kCarriageReturn, size));
    if (out != nullptr) {
      const std::uint8_t* in = out + 1;
      const std::uint8_t* last = data + size;
      // For the bytes a 13 13 10 b, out starts at offset 1 and in at 2; the first stretch is
      // empty, the second moves two bytes, and size becomes 3.
      while (in < last) {
        auto* next = static_cast<const std::uint8_t*>(
            std::memchr(in, kCarriageReturn, static_cast<std::size_t>(last - in)));
        const std::uint8_t* stretch_end = next != nullptr ? next : last;
        std::size_t length = static_cast<std::size_t>(stretch_end - in);
        std::memmove(out, in, length);
        out += length;
        in = stretch_end + 1;
      }
      size = static_cast<std::size_t>(out - data);
    }
    if (size > 0) {
      // Equal pointers mean that nothing is left over; FillFromChunk then widens them to the whole
      // chunk when the bytes are to be taken singly.
      pos_ = end_ = data + size;
      return {data, size};
    }
  }
  return {};
}

bool TextReader::FillFromChunk() {
  std::span<const std::uint8_t> chunk = NextChunk();
  if (chunk.empty())
    return false;
  pos_ = chunk.data();
  end_ = chunk.data() + chunk.size();
  return true;
}

bool CanOpenForReading(std::string_view path) {
  int fd = OpenRegularFile(path);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool IsDirectory(std::string_view path) {
  if (path.empty())
    return false;
  std::string terminated(path);
  struct stat info;
  return ::stat(terminated.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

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
  // The limit is tested after the whole text is appended, so pending_ can grow past it by the
  // length of one call.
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
      // A write that takes no bytes sets no errno, so it is reported as a full disk instead of
      // being retried forever.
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
