/*
 * Keeps one map entry per file identity, filled either by reading the page here or by a caller
 * that tokenizes it.
 */
#include "engine/web/anchor_cache.h"

#include "engine/web/markdown_page.h"
#include "engine/web/page_encoding.h"

namespace zarvinek::web {

const PageAnchors* AnchorCache::AnchorsOf(std::string_view path) {
  std::optional<FileIdentity> identity = files_.IdentityOf(path);
  if (!identity)
    return nullptr;
  // The entry goes in empty before the read, so a failed read leaves it empty and later calls
  // return null without retrying.
  auto [it, added] = pages_.try_emplace(*identity);
  if (added) {
    ++pagesRead_;
    if (bytes_.Read(files_, path))
      it->second = AnchorsOfPage(path, PageText(bytes_.bytes(), decoded_));
  }
  return it->second ? &*it->second : nullptr;
}

const PageAnchors* AnchorCache::Find(const FileIdentity& identity) const {
  auto it = pages_.find(identity);
  return it != pages_.end() && it->second ? &*it->second : nullptr;
}

PageAnchors* AnchorCache::Remember(const FileIdentity& identity) {
  // Creates a missing entry, or fills one that a failed read left empty.
  std::optional<PageAnchors>& page = pages_[identity];
  if (page)
    return nullptr;
  return &page.emplace();
}

}  // namespace zarvinek::web
