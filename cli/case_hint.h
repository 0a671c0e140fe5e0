// "Ok.html" against "ok.html": the most common reason why a site that works
// on one system breaks on another.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_system.h"

namespace zarvinek {

/// Finds, for a link target that does not exist, the existing file whose
/// path differs from it only in the case of ASCII letters. Each directory
/// is read once and its names kept under its identity (device and inode),
/// however its path is spelled ("big/", "big//", "./big/"), so that many
/// broken links into one big directory cost one reading of it; the file
/// system is taken not to change while the object lives. Single-threaded;
/// `files` must outlive it.
class CaseHintFinder final {
 public:
  explicit CaseHintFinder(FileSystem& files) : files_(files) {}

  /// The path of an existing regular file that differs from `target` only
  /// in the case of a-z, in any of its components, or nothing (also when
  /// `target` exists). Where a directory holds several such names, the
  /// first in byte order is taken. The path keeps the form of `target`
  /// (relative stays relative; `.` and `..` stay where they are).
  std::optional<std::string> Find(std::string_view target);

 private:
  // The name in `directory` equal to `name` but for the case of a-z.
  const std::string* NameFoldingCase(const std::string& directory, std::string_view name);

  bool Exists(const std::string& path);

  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15u ^ identity.device);
    }
  };

  FileSystem& files_;
  // Per directory read: each name folded to capitals -> the first such name.
  std::unordered_map<FileIdentity, std::unordered_map<std::string, std::string>, IdentityHash>
      directories_;
};

}  // namespace zarvinek
