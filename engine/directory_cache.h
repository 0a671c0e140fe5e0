// The directory query of a check run, answered once per path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/link_path.h"

namespace zarvinek {

/// Asks the file system whether a path names a directory the first time a
/// run meets the path, and answers from memory after that: the links of a
/// site lead to the same paths again and again, and each question to the
/// file system costs more than all the rest of a link's check. The run
/// takes the file system as it stands when it first asks; a directory made
/// or removed during the run is not seen again under a path already asked.
///
/// The paths are kept end to end in large blocks and found through an index
/// of 16-byte slots (open addressing), so that a site of a million paths
/// costs little beyond the bytes of its paths and no allocation per path.
/// One per run; single-threaded.
class DirectoryCache final : public DirectoryQuery {
 public:
  DirectoryCache() = default;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  bool IsDirectory(const std::string& path) override;

 private:
  struct Slot {
    const char* path = nullptr;  // null: the slot is free
    std::uint32_t hash = 0;
    std::uint32_t lengthAndAnswer = 0;  // the length, and kIsDirectory
  };
  static constexpr std::uint32_t kIsDirectory = 1u << 31;

  const char* Keep(const std::string& path);
  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half used
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockLeft_ = 0;  // free bytes at the end of the last block
  char* blockEnd_ = nullptr;   // where the free bytes begin
};

}  // namespace zarvinek
