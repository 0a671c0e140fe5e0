// File services of the engine and the command line: text-mode reading, the
// open test, the directory query and text-mode writing. POSIX only, no Qt.
//
// Every path is a byte string handed to the file system as it stands; no
// code page, case or separator is converted here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zarvinek {

/// Reads a file the way a text-mode stream of the original platform does:
/// every byte 13 is dropped, a byte 26 ends the text, and a read error ends
/// it as the end of the file does. Bytes come out in large chunks, so the
/// caller pays no call per byte; `NextByte` is an inline convenience on top.
///
/// Not copyable; the file is closed by `Close` or the destructor.
class TextReader final {
 public:
  static constexpr int kEnd = -1;

  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Opens `path` for reading. Only a regular file (symbolic links followed)
  /// is accepted; a directory, FIFO, socket or device fails, and opening
  /// never blocks. Returns false when the file cannot be opened.
  bool Open(std::string_view path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  /// The next stretch of text, with every byte 13 already removed. Empty
  /// once the text has ended (end of file, a byte 26, or a read error).
  /// The bytes stay valid until the next call.
  std::span<const std::uint8_t> NextChunk();

  /// The next byte of the text, or kEnd.
  int NextByte() {
    if (pos_ == end_ && !FillFromChunk())
      return kEnd;
    return *pos_++;
  }

 private:
  bool FillFromChunk();
  std::size_t ReadRaw();

  static constexpr std::size_t kBufferSize = 256 * 1024;

  int fd_ = -1;
  bool ended_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
};

/// The open test of a link target: true when `path` names a regular file
/// (symbolic links followed) that can be opened for reading. The file is
/// closed at once. A directory, FIFO, socket, device or missing file gives
/// false, and the test never blocks.
bool CanOpenForReading(std::string_view path);

/// The directory query: true when `path` names a directory (symbolic links
/// followed). An empty path, or one that does not exist, is no directory.
bool IsDirectory(std::string_view path);

/// Writes a file the way a text-mode stream of the original platform does:
/// every line feed becomes the bytes 13 10. Errors are kept, not thrown:
/// `Close` reports whether everything written reached the file, and
/// `error()` then names the file and the reason.
class TextWriter final {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  /// Creates `path`, or empties it when it exists. Returns false (and sets
  /// `error()`) when it cannot be opened for writing.
  bool Create(std::string_view path);
  /// Appends `text`, each line feed written as 13 10.
  void Write(std::string_view text);
  /// Flushes and closes; false when any write or the close failed.
  bool Close();
  /// Closes without writing what is pending and removes the file, so that
  /// nothing half-written is left (for a run that could not finish).
  /// Allocates nothing, so it may be called when memory has run out.
  void Discard();
  const std::string& error() const { return error_; }

 private:
  void Flush();
  void Fail(const char* what, int error_number);

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string pending_;
  std::string error_;
};

}  // namespace zarvinek
