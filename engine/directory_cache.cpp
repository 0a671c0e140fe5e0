#include "engine/directory_cache.h"

#include "platform/files.h"

namespace zarvinek {

bool DirectoryCache::IsDirectory(const std::string& path) {
  auto known = answers_.find(path);
  if (known != answers_.end())
    return known->second;
  bool isDirectory = zarvinek::IsDirectory(path);
  answers_.emplace(path, isDirectory);
  return isDirectory;
}

}  // namespace zarvinek
