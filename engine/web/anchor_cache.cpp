#include "engine/web/anchor_cache.h"

namespace zarvinek::web {

const PageAnchors* AnchorCache::AnchorsOf(std::string_view path) {
  std::optional<FileIdentity> identity = files_.IdentityOf(path);
  if (!identity)
    return nullptr;
  auto [it, added] = pages_.try_emplace(*identity);
  if (added) {
    ++pagesRead_;
    if (files_.ReadWholeFile(path, bytes_))
      it->second = PageAnchors::Of(bytes_);
    // A page of a large site may be megabytes; the cache keeps only names.
    if (bytes_.capacity() > (std::size_t{1} << 20))
      std::string().swap(bytes_);
  }
  return it->second ? &*it->second : nullptr;
}

const PageAnchors* AnchorCache::Find(const FileIdentity& identity) const {
  auto it = pages_.find(identity);
  return it != pages_.end() && it->second ? &*it->second : nullptr;
}

PageAnchors* AnchorCache::Remember(const FileIdentity& identity) {
  std::optional<PageAnchors>& page = pages_[identity];
  if (page)
    return nullptr;
  return &page.emplace();
}

}  // namespace zarvinek::web
