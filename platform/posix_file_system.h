// The file-system interface on the real disk, through POSIX calls. No Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zarvinek {

/// Answers every question from the disk as it stands at the call; it keeps
/// nothing, so one object may serve any number of runs, and any number of
/// threads at once.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) override;
  bool CanOpenForReading(std::string_view path) override;
  std::unique_ptr<ReadableFile> OpenKnownRegularFile(std::string_view path) override;
  bool CanOpenKnownRegularFile(std::string_view path) override;
  FileKind KindOf(std::string_view path) override;
  FileKind KindOfEntry(std::string_view path) override;
  bool ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                     std::string& error) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  std::optional<std::string> CanonicalPath(std::string_view path) override;
  bool IsOnPseudoFileSystem(std::string_view path) override;
  bool AnswersFromAnyThread() const override { return true; }
  std::optional<FileVersion> VersionOf(std::string_view path) override;

  /// The identity of the regular file open on `descriptor` (for example
  /// standard output redirected into a file), or nothing when the
  /// descriptor is closed or not a regular file.
  static std::optional<FileIdentity> IdentityOfOpenRegularFile(int descriptor);
};

}  // namespace zarvinek
