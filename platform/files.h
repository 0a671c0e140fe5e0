// Text-mode writing of the result file, for the window's Save and for
// zarvinek-check -o. POSIX only, no Qt. (Reading goes through the file-system
// interface of file_system.h and the text reader of text_reader.h.)
//
// Every path is a byte string handed to the file system as it stands; no
// code page, case or separator is converted here.
#pragma once

#include <string>
#include <string_view>

struct stat;

namespace zarvinek {

/// Writes a file the way a text-mode stream of the original platform does:
/// every line feed becomes the bytes 13 10. Errors are kept, not thrown:
/// `Close` reports whether everything written reached the file, and
/// `error()` then names the file and the reason.
///
/// A regular file (new, or one that exists) is written to a temporary file
/// beside it, which `Close` renames over it once everything has been
/// written: until then, and whenever writing fails, the file stays as it
/// was. The temporary file is removed by `Discard`, by the destructor of a
/// writer that was not closed, and by a signal that ends the program
/// (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ; the handler
/// is set only where the signal's action is the default one), so that none
/// is left behind. A symbolic link is followed: the file it leads to is
/// replaced, with its permissions (and, where allowed, its owner). Only what
/// is no regular file (a device such as /dev/null, a FIFO, a terminal) is
/// written directly, as it stands.
class TextWriter final {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  /// Opens `path` for writing, as described above. Returns false (and sets
  /// `error()`) when it cannot: a directory, a folder that does not exist
  /// or cannot be written to.
  bool Create(std::string_view path);
  /// Appends `text`, each line feed written as 13 10 (as it stands after
  /// `KeepLineFeeds`).
  void Write(std::string_view text);
  /// From now on a line feed is written as the one byte 10: for reports,
  /// which other programs read, rather than the result lines.
  void KeepLineFeeds() { crLf_ = false; }
  /// Flushes, closes and puts the file in place; false when any write, the
  /// close or the renaming failed (the file is then as it was).
  bool Close();
  /// Closes without writing what is pending and removes the temporary file,
  /// so that the file stays as it was (for a run that could not finish).
  /// What was written directly to a device stays written. Allocates
  /// nothing, so it may be called when memory has run out.
  void Discard();
  const std::string& error() const { return error_; }
  /// The parts of `error()`: the path as given, what failed ("cannot be
  /// created", "cannot be written", "cannot be closed", "cannot be
  /// replaced") and the errno it failed with; empty and 0 until then.
  const std::string& path() const { return path_; }
  std::string_view failure() const { return failure_; }
  int failureNumber() const { return failureNumber_; }
  /// The temporary file while one is being written; empty otherwise.
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  bool CreateTemporary(const std::string& target);
  bool KeepModeOf(const struct stat& file);
  bool SetMode(unsigned mode);
  void Flush();
  void Fail(const char* what, int errorNumber);

  int fd_ = -1;
  bool failed_ = false;
  bool crLf_ = true;
  std::string path_;           // as given, for the messages
  std::string target_;         // the file that Close replaces; empty when written directly
  std::string temporaryPath_;  // beside target_
  std::string pending_;
  std::string error_;
  std::string_view failure_;
  int failureNumber_ = 0;
};

}  // namespace zarvinek
