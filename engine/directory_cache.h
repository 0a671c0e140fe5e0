// The directory query of a check run, answered once per path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zarvinek {

/// A file system in front of another that asks it the kind of a path (the
/// directory query among them) the first time a run meets the path, and
/// answers from memory after that: the links of a site lead to the same
/// paths again and again, and each question to the disk costs more than all
/// the rest of a link's check. Every other question passes straight through.
/// The run takes the file system as it stands when it first asks; a
/// directory made or removed during the run is not seen again under a path
/// already asked.
///
/// The paths are kept end to end in large blocks and found through an index
/// of 16-byte slots (open addressing), so that a site of a million paths
/// costs little beyond the bytes of its paths and no allocation per path.
/// One per run; single-threaded; `files` must outlive it.
class DirectoryCache final : public FileSystem {
 public:
  explicit DirectoryCache(FileSystem& files) : files_(files) {}
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  FileKind KindOf(std::string_view path) override;

  std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) override {
    return files_.OpenForReading(path);
  }
  bool CanOpenForReading(std::string_view path) override { return files_.CanOpenForReading(path); }
  FileKind KindOfEntry(std::string_view path) override { return files_.KindOfEntry(path); }
  bool ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                     std::string& error) override {
    return files_.ListDirectory(path, entries, error);
  }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return files_.IdentityOf(path);
  }
  std::optional<std::string> CanonicalPath(std::string_view path) override {
    return files_.CanonicalPath(path);
  }
  bool IsOnPseudoFileSystem(std::string_view path) override {
    return files_.IsOnPseudoFileSystem(path);
  }

 private:
  struct Slot {
    const char* path = nullptr;  // null: the slot is free
    std::uint32_t hash = 0;
    std::uint32_t lengthAndKind = 0;  // the length below kKindShift, the kind above
  };
  static constexpr int kKindShift = 29;
  static constexpr std::uint32_t kLengthMask = (1u << kKindShift) - 1;

  const char* CopyIntoBlock(std::string_view path);
  void Grow();

  FileSystem& files_;
  std::vector<Slot> slots_;  // a power of two in size, at most half used
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockLeft_ = 0;  // free bytes at the end of the last block
  char* blockEnd_ = nullptr;   // where the free bytes begin
};

}  // namespace zarvinek
