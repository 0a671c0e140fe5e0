#include "engine/directory_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace zarvinek {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

FileKind DirectoryCache::KindOf(std::string_view path) {
  // A path too long for a slot's length is asked every time.
  if (path.size() > kLengthMask)
    return files_.KindOf(path);
  if ((used_ + 1) * 2 > slots_.size())
    Grow();
  const auto hash = std::uint32_t(std::hash<std::string_view>()(path));
  const auto length = std::uint32_t(path.size());
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].path != nullptr; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash && (slot.lengthAndKind & kLengthMask) == length &&
        std::memcmp(slot.path, path.data(), length) == 0) {
      return FileKind(slot.lengthAndKind >> kKindShift);
    }
  }
  const FileKind kind = files_.KindOf(path);
  slots_[i] = {CopyIntoBlock(path), hash, length | std::uint32_t(kind) << kKindShift};
  ++used_;
  return kind;
}

// A copy of `path` that stays where it is for the life of the cache.
const char* DirectoryCache::CopyIntoBlock(std::string_view path) {
  if (path.size() > blockLeft_ || blocks_.empty()) {
    std::size_t size = std::max(kBlockSize, path.size() + 1);
    blocks_.push_back(std::make_unique<char[]>(size));
    blockEnd_ = blocks_.back().get();
    blockLeft_ = size;
  }
  char* copy = blockEnd_;
  std::memcpy(copy, path.data(), path.size());
  blockEnd_ += path.size();
  blockLeft_ -= path.size();
  return copy;
}

void DirectoryCache::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.path == nullptr)
      continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].path != nullptr)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace zarvinek
