#include "engine/web/anchor_cache.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/web/page_encoding.h"

namespace zarvinek::web {
namespace {

// Reads the whole file at `path` into the first `size` bytes of `buffer`,
// which only grows: a page costs no zeroing of a buffer of its size.
bool ReadInto(FileSystem& files, std::string_view path, std::string& buffer, std::size_t& size) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  if (file == nullptr)
    return false;
  constexpr std::size_t kStep = 256 * 1024;
  size = 0;
  for (;;) {
    if (buffer.size() - size < kStep)
      buffer.resize(std::max(2 * buffer.size(), size + kStep));
    std::ptrdiff_t got =
        file->Read({reinterpret_cast<std::uint8_t*>(buffer.data()) + size, buffer.size() - size});
    if (got == 0)
      return true;
    if (got < 0)
      return false;
    size += static_cast<std::size_t>(got);
  }
}

}  // namespace

const PageAnchors* AnchorCache::AnchorsOf(std::string_view path) {
  std::optional<FileIdentity> identity = files_.IdentityOf(path);
  if (!identity)
    return nullptr;
  auto [it, added] = pages_.try_emplace(*identity);
  if (added) {
    ++pagesRead_;
    std::size_t size = 0;
    if (ReadInto(files_, path, bytes_, size))
      it->second = PageAnchors::Of(PageText(std::string_view(bytes_.data(), size), decoded_));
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
