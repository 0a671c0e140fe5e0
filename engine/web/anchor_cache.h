// The anchors of the pages that links' fragments lead to, read once per
// run and per file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/web/page_anchors.h"
#include "engine/web/page_buffer.h"
#include "platform/file_system.h"

namespace zarvinek::web {

/// The ids and names of every page that a run has read, keyed by the
/// file's identity, so that a page reached under two paths (or read by the
/// run for its links and asked for its anchors) is tokenized once. Not
/// copyable; `files` must outlive the cache.
class AnchorCache final {
 public:
  explicit AnchorCache(FileSystem& files) : files_(files) {}
  AnchorCache(const AnchorCache&) = delete;
  AnchorCache& operator=(const AnchorCache&) = delete;

  /// The anchors of the page at `path`: read and tokenized the first time
  /// its file is asked for, then kept. Null when the file cannot be read
  /// (also kept, so it is tried once).
  const PageAnchors* AnchorsOf(std::string_view path);

  /// The anchors of a page known by `identity`, if they have been read.
  const PageAnchors* Find(const FileIdentity& identity) const;

  /// Whether the page known by `identity` has been read (or tried).
  bool Tried(const FileIdentity& identity) const { return pages_.count(identity) != 0; }

  /// The record of a page that the caller tokenizes itself (for its links):
  /// it adds each start tag with PageAnchors::Add. Null when the page's
  /// anchors are held already. The pointer holds as long as the cache.
  PageAnchors* Remember(const FileIdentity& identity);

  /// How many pages the cache read itself (not those given to Remember).
  std::size_t pagesRead() const { return pagesRead_; }

 private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ull ^ identity.device);
    }
  };

  FileSystem& files_;
  // Absent anchors: the file could not be read.
  std::unordered_map<FileIdentity, std::optional<PageAnchors>, IdentityHash> pages_;
  PageBuffer bytes_;
  std::string decoded_;  // the text of a page in UTF-16
  std::size_t pagesRead_ = 0;
};

}  // namespace zarvinek::web
