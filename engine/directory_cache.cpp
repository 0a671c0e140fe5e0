#include "engine/directory_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace zarvinek {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kNone = std::string::npos;

// Appends the component `name` to the path `key` ("" for a relative path
// without components yet, "/" for the root).
void AppendComponent(std::string& key, std::string_view name) {
  if (!key.empty() && key.back() != '/')
    key.push_back('/');
  key.append(name);
}

// The last component of `key`, or "" when it has none.
std::string_view LastComponent(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  return slash == kNone ? key : key.substr(slash + 1);
}

// Drops the last component of `key`, which has one.
void DropLastComponent(std::string& key) {
  const std::size_t slash = key.rfind('/');
  if (slash == kNone)
    key.clear();
  else
    key.resize(slash == 0 ? 1 : slash);  // the root keeps its '/'
}

}  // namespace

FileKind DirectoryCache::KindOf(std::string_view path) {
  // The kernel refuses a path that is too long before it reads a component
  // of it, while the key of that path, its doubled slashes and "."
  // components dropped, may be short enough to name a file: such a path is
  // asked as written.
  if (!Fits(path) || path.size() > kLongestPathTheKernelTakes)
    return files_.KindOf(path);
  BuildKey(path);
  Slot& slot = SlotOf(key_);
  if ((slot.flags & kKindKnown) == 0) {
    slot.kind = std::uint32_t(files_.KindOf(key_)) & 0xF;
    slot.flags |= kKindKnown;
    freshKey_.assign(key_);
  } else {
    freshKey_.clear();
  }
  return FileKind(slot.kind);
}

std::unique_ptr<ReadableFile> DirectoryCache::OpenForReading(std::string_view path) {
  bool fresh = false;
  const Slot* slot = KnownSlotOf(path, fresh);
  if (slot != nullptr && FileKind(slot->kind) == FileKind::kRegular)
    return files_.OpenKnownRegularFile(path);
  return files_.OpenForReading(path);
}

bool DirectoryCache::CanOpenForReading(std::string_view path) {
  bool fresh = false;
  const Slot* slot = KnownSlotOf(path, fresh);
  if (slot != nullptr && FileKind(slot->kind) == FileKind::kRegular)
    return files_.CanOpenKnownRegularFile(path);
  // Only a regular file opens; an older answer of another kind may no
  // longer hold.
  if (slot != nullptr && fresh)
    return false;
  return files_.CanOpenForReading(path);
}

const DirectoryCache::Slot* DirectoryCache::KnownSlotOf(std::string_view path, bool& fresh) const {
  fresh = false;
  if (!Fits(path))
    return nullptr;
  const auto hash = std::uint32_t(std::hash<std::string_view>()(path));
  const auto length = std::uint32_t(path.size());
  const Slot* slot = slots_.Probe(hash, [&](const Slot& candidate) {
    return candidate.hash == hash && candidate.length == length &&
           std::memcmp(candidate.path, path.data(), length) == 0;
  });
  if (slot == nullptr || slot->IsFree() || (slot->flags & kKindKnown) == 0)
    return nullptr;
  fresh = freshKey_ == path;
  return slot;
}

// The kernel reads a path up to its first zero byte, which no key would
// show; such a path, and one too long for a slot, is asked every time.
bool DirectoryCache::Fits(std::string_view path) {
  return !path.empty() && path.size() <= kLongestKey - 2 &&
         std::memchr(path.data(), 0, path.size()) == nullptr;
}

DirectoryCache::DocumentPlace DirectoryCache::DocumentOf(std::string_view path) {
  // The target of a link is mostly the key just asked: its slot is at hand.
  if (lastSlot_ != nullptr && lastSlot_->length == path.size() &&
      std::memcmp(lastSlot_->path, path.data(), path.size()) == 0) {
    return DocumentPlace(lastSlot_);
  }
  if (!Fits(path))
    return DocumentPlace(nullptr);
  return DocumentPlace(&SlotOf(path));
}

std::string DirectoryCache::KeyOf(std::string_view path) {
  BuildKey(path);
  return key_;
}

// Walks the components of `path` into `key_`. A "." or empty component is
// dropped when a name or ".." follows it, since the lookup of that one
// needs the same directory searchable; at the end of the path it stays
// ("a/." asks that a be searchable, "a/" that it be a directory).
void DirectoryCache::BuildKey(std::string_view path) {
  key_.clear();
  std::string_view rest = path;
  if (rest.starts_with('/')) {
    key_.push_back('/');
    rest.remove_prefix(1);
  }
  // What the path holds behind its last name or "..": a "." component, and
  // an empty one (a '/' at the end).
  bool endsWithDot = false;
  bool endsWithSlash = false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = rest.find('/', start);
    const std::string_view component = rest.substr(start, slash == kNone ? kNone : slash - start);
    if (component.empty()) {
      endsWithSlash = true;
    } else if (component == ".") {
      endsWithDot = true;
    } else {
      endsWithDot = endsWithSlash = false;
      const std::string_view before = LastComponent(key_);
      if (component == ".." && !before.empty() && before != ".." && IsRealDirectory(key_))
        DropLastComponent(key_);
      else
        AppendComponent(key_, component);
    }
    if (slash == kNone)
      break;
    start = slash + 1;
  }
  if (endsWithDot) {
    AppendComponent(key_, ".");
  } else if (endsWithSlash && !key_.empty() && key_.back() != '/') {
    key_.push_back('/');
  }
  // Everything taken back: the working directory itself.
  if (key_.empty())
    key_.push_back('.');
}

// True when `key` names a directory that is no symbolic link and that can be
// searched, so that `key/..` is the directory that holds it.
bool DirectoryCache::IsRealDirectory(std::string_view key) {
  if (key.size() > kLongestKey - 2)
    return false;
  Slot& slot = SlotOf(key);
  if ((slot.flags & kRealKnown) == 0) {
    bool real = files_.KindOfEntry(key) == FileKind::kDirectory;
    if (real) {
      dotQuestion_.assign(key);
      AppendComponent(dotQuestion_, ".");
      real = files_.KindOf(dotQuestion_) == FileKind::kDirectory;
    }
    slot.flags |= kRealKnown | (real ? kReal : 0);
  }
  return (slot.flags & kReal) != 0;
}

DirectoryCache::Slot& DirectoryCache::SlotOf(std::string_view key) {
  slots_.MakeRoomForOneMore();
  const auto hash = std::uint32_t(std::hash<std::string_view>()(key));
  const auto length = std::uint32_t(key.size());
  Slot& slot = *slots_.Probe(hash, [&](const Slot& candidate) {
    return candidate.hash == hash && candidate.length == length &&
           std::memcmp(candidate.path, key.data(), length) == 0;
  });
  if (slot.IsFree()) {
    slot.path = CopyIntoBlock(key);
    slot.hash = hash;
    slot.length = length;
    slots_.CountFilled();
  }
  lastSlot_ = &slot;
  return slot;
}

// A copy of `path` that stays where it is for the life of the cache.
const char* DirectoryCache::CopyIntoBlock(std::string_view path) {
  if (path.size() > blockLeft_ || blocks_.empty()) {
    std::size_t size = std::max(kBlockSize, path.size() + 1);
    // Not zero-filled: every byte handed out is copied in first, and the
    // pages of a block that no path reaches are never touched.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockEnd_ = blocks_.back().get();
    blockLeft_ = size;
  }
  char* copy = blockEnd_;
  std::memcpy(copy, path.data(), path.size());
  blockEnd_ += path.size();
  blockLeft_ -= path.size();
  return copy;
}

}  // namespace zarvinek
