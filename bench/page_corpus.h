// The pages that a benchmark reads, read once into memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarvinek {

struct Pages {
  std::vector<std::string> pages;
  std::int64_t bytes = 0;
};

/// Every regular file below `root` that `wanted` takes by its path, in the
/// byte order of the paths, so that every run reads the same pages.
template <typename Wanted>
Pages ReadPagesBelow(const std::filesystem::path& root, Wanted wanted) {
  namespace fs = std::filesystem;
  Pages read;
  std::vector<fs::path> paths;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() && wanted(it->path()))
      paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    read.pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    read.bytes += std::int64_t(read.pages.back().size());
  }
  return read;
}

}  // namespace zarvinek
