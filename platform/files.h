// Text-mode writing of the result file, for the window's Save and for
// zarvinek-check -o. POSIX only, no Qt. (Reading goes through the file-system
// interface of file_system.h and the text reader of text_reader.h.)
//
// Every path is a byte string handed to the file system as it stands; no
// code page, case or separator is converted here.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek {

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
