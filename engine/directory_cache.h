// The directory query of a check run, answered once per path.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/link_path.h"

namespace zarvinek {

/// Asks the file system whether a path names a directory the first time a
/// run meets the path, and answers from memory after that: the links of a
/// site lead to the same few paths again and again, and each question to
/// the file system costs more than all the rest of a link's check. The run
/// takes the file system as it stands when it first asks; a directory made
/// or removed during the run is not seen again under a path already asked.
/// One per run; single-threaded.
class DirectoryCache final : public DirectoryQuery {
 public:
  DirectoryCache() = default;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  bool IsDirectory(const std::string& path) override;

 private:
  std::unordered_map<std::string, bool> answers_;
};

}  // namespace zarvinek
