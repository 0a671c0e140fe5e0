// A site in memory for the engine's tests: the counterpart of a temporary
// directory, on the file system that records every question.
#pragma once

#include <string>
#include <string_view>

#include "platform/memory_file_system.h"

namespace zarvinek::testing {

/// The files of a site below "/site" of its own MemoryFileSystem.
struct MemorySite {
  /// The path of `relative` inside the site.
  std::string Path(std::string_view relative) const { return "/site/" + std::string(relative); }
  /// Writes `bytes` into the file `relative` (with the directories on the
  /// way); returns its path.
  std::string Write(std::string_view relative, std::string_view bytes) {
    files.AddFile(Path(relative), bytes);
    return Path(relative);
  }

  MemoryFileSystem files;
};

}  // namespace zarvinek::testing
