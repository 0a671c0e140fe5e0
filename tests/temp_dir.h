// Files that a test or a benchmark makes for itself: a scoped temporary
// directory, the working directory for a scope, a file read back whole. No
// GoogleTest here: the benchmarks and the fuzz targets use it too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarvinek::testing {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes. Not copyable. Throws
/// std::runtime_error when no directory can be made.
class TempDir final {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The full path of `relative` inside the directory, as a string.
  std::string Path(std::string_view relative) const;
  /// Writes `bytes` to `relative` (creating parent directories) and returns
  /// its full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  /// Creates the directory `relative` with its parents; returns its path.
  std::string MakeDirectory(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

/// Makes `directory` the working directory for the object's lifetime.
class ScopedWorkingDirectory final {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& directory);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

/// The whole content of a file, as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace zarvinek::testing
