// The files of a site that a check run never met: no document of the run,
// no target that it tested or recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/message_text.h"
#include "platform/file_system.h"

namespace zarvinek {

/// The paths that a run met, each kept in a canonical form: absolute, with
/// `.`, `..` and symbolic links resolved by the file system as far as the
/// path exists and the rest folded by its text (so `./site/a.html`,
/// `site/a.html` and `site/sub/../a.html` are one file, and so are a
/// symbolic link and the file it leads to), and with a-z folded to capitals
/// unless the run was case-sensitive. `files` must outlive the object.
class MetPaths final {
 public:
  MetPaths(FileSystem& files, bool caseSensitive) : files_(files), caseSensitive_(caseSensitive) {}

  void Add(std::string_view path);
  bool Contains(std::string_view path) const;

 private:
  std::string Key(std::string_view path) const;

  FileSystem& files_;
  bool caseSensitive_;
  std::unordered_set<std::string> keys_;
};

/// True when `path` names the file of `device` and `inode` (symbolic links
/// followed).
bool IsSameFile(FileSystem& files, std::string_view path, std::uint64_t device,
                std::uint64_t inode);

/// Every regular file below `directory` (recursively; symbolic links to
/// directories are not entered, a symbolic link to a regular file counts as
/// a file) that `met` does not hold, as `directory` followed by the path
/// inside it, sorted byte by byte. A directory that cannot be read is named
/// in `errors` and passed over.
std::vector<std::string> FindOrphanFiles(FileSystem& files, std::string_view directory,
                                         const MetPaths& met, std::vector<MessageText>& errors);

}  // namespace zarvinek
