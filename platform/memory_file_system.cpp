/*
 * Keeps a whole tree in one sorted map, from an absolute key such as "/a/b" to a node. Changes
 * clean up their path as text and go through Put or RemoveLocked, while questions go through Ask,
 * which locks, lets Resolve walk the path one component at a time, logs the call and then runs the
 * hook. Node pointers point into the map, so they hold only under the lock, and the answers copy
 * out what they need.
 */
#include "platform/memory_file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace zarvinek {
namespace {

// Ends a cycle of links: the 41st link met in one path makes Resolve give up.
constexpr int kMostLinksFollowed = 40;

// Splits at every slash and keeps the empty parts: "/a/" gives "", "a", "". Resolve needs the last
// one to tell "a/" from "a".
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos)
      slash = path.size();
    parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string KeyOf(const std::vector<std::string>& parts) {
  std::string key;
  for (const std::string& part : parts)
    key += "/" + part;
  return key.empty() ? "/" : key;
}

// The key under which Add* keeps `path`: "." and empty components dropped,
// ".." taken back textually.
std::string KeyToAdd(std::string_view path) {
  std::vector<std::string> parts;
  for (std::string& part : Components(path)) {
    if (part.empty() || part == ".")
      continue;
    // Needs no lookup, so "x/../a" becomes "/a" even when there is no "x"; Resolve would refuse
    // that path. At the root ".." changes nothing.
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
  }
  return KeyOf(parts);
}

// The prefix that the keys of everything below `key` begin with.
std::string ChildPrefix(const std::string& key) {
  // The closing slash keeps "/ab" from counting as something below "/a".
  return key == "/" ? key : key + "/";
}

// Reads without the file system's lock: the shared string is const, and putting the file again
// makes a new string, so an open reader goes on with the old bytes.
class MemoryReadableFile final : public ReadableFile {
 public:
  explicit MemoryReadableFile(std::shared_ptr<const std::string> bytes)
      : bytes_(std::move(bytes)) {}

  std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
    // The position never passes the size, so the subtraction cannot wrap. Five bytes read through
    // a buffer of three give 3, 2 and then 0 at the end.
    const std::size_t count = std::min(buffer.size(), bytes_->size() - position_);
    std::memcpy(buffer.data(), bytes_->data() + position_, count);
    position_ += count;
    return std::ptrdiff_t(count);
  }

  std::optional<std::uint64_t> Size() override { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;  // kept even when the file is removed
  std::size_t position_ = 0;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() {
  // The root must exist from the start: Resolve answers "/" without looking it up, and
  // ListDirectory then fetches that key with at().
  nodes_["/"] = {FileKind::kDirectory, nullptr, {}, false, nextInode_++, 0};
}

void MemoryFileSystem::Put(std::string_view path, Node node) {
  const std::string key = KeyToAdd(path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "/")
    return;  // the root stays a directory
  // Goes first, so that nothing of an old directory stays below a key that now holds a file.
  RemoveLocked(key);
  // Every directory on the way, replacing what is not one.
  for (std::size_t slash = key.find('/', 1); slash != std::string::npos;
       slash = key.find('/', slash + 1)) {
    // For "/a/b/c" this is "/a", then "/a/b". A symbolic link on the way is not followed, as
    // Resolve would do, but gives way to a new directory.
    const std::string parent = key.substr(0, slash);
    auto found = nodes_.find(parent);
    if (found != nodes_.end() && found->second.kind == FileKind::kDirectory)
      continue;
    RemoveLocked(parent);
    nodes_[parent] = {FileKind::kDirectory, nullptr, {}, false, nextInode_++, ++changes_};
  }
  // Numbers are not reused, so a path put again gets another identity. In a new tree, putting
  // "/a/b" gives "/a" inode 2 and change 1, and "/a/b" inode 3 and change 2.
  node.inode = nextInode_++;
  node.changed = ++changes_;
  nodes_[key] = std::move(node);
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  Put(path, {FileKind::kRegular, std::make_shared<const std::string>(bytes), {}, false, 0});
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  Put(path, {FileKind::kDirectory, nullptr, {}, false, 0});
}

void MemoryFileSystem::AddSymbolicLink(std::string_view path, std::string_view target) {
  // The target is kept as written and may name nothing; Resolve reads it anew for each question.
  Put(path, {FileKind::kSymbolicLink, nullptr, std::string(target), false, 0});
}

void MemoryFileSystem::AddSpecialFile(std::string_view path) {
  Put(path, {FileKind::kOther, nullptr, {}, false, 0});
}

void MemoryFileSystem::AddPseudoFile(std::string_view path, std::string_view bytes) {
  Put(path, {FileKind::kRegular, std::make_shared<const std::string>(bytes), {}, true, 0});
}

bool MemoryFileSystem::Remove(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return RemoveLocked(path);
}

// The caller holds the mutex, which is not recursive; that is why Put calls this and not Remove.
bool MemoryFileSystem::RemoveLocked(std::string_view path) {
  const std::string key = KeyToAdd(path);
  if (key == "/")
    return false;
  auto found = nodes_.find(key);
  if (found == nodes_.end())
    return false;
  nodes_.erase(found);
  ++changes_;
  const std::string prefix = ChildPrefix(key);
  // A second search is needed because keys below "/a" need not follow it directly: "/a.txt" sorts
  // between "/a" and "/a/b".
  auto below = nodes_.lower_bound(prefix);
  while (below != nodes_.end() && below->first.starts_with(prefix))
    below = nodes_.erase(below);
  return true;
}

// Call with the lock held. A link's target is spliced into the parts still to walk: with "/l"
// leading to "d", "l/a" becomes "d/a" and ends as "/d/a". A key that is returned is in the map.
std::optional<std::string> MemoryFileSystem::Resolve(std::string_view path, bool followLast) const {
  if (path.empty())
    return std::nullopt;
  std::vector<std::string> resolved;  // every one of them a directory
  std::deque<std::string> pending;
  for (std::string& part : Components(path))
    pending.push_back(std::move(part));
  int linksFollowed = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".")
      continue;
    // What is popped was already found to be a directory, with links replaced by their targets: if
    // "/l" leads to "/d/e", "l/.." is "/d".
    if (part == "..") {
      if (!resolved.empty())
        resolved.pop_back();
      continue;
    }
    resolved.push_back(part);
    auto found = nodes_.find(KeyOf(resolved));
    if (found == nodes_.end())
      return std::nullopt;
    const Node& node = found->second;
    // An empty part after a closing slash still counts as pending, so "a.htm/" fails the directory
    // test below, and "link/" is followed even without followLast.
    const bool last = pending.empty();
    if (node.kind == FileKind::kSymbolicLink && (!last || followLast)) {
      if (++linksFollowed > kMostLinksFollowed)
        return std::nullopt;
      resolved.pop_back();  // the link's target is taken from its directory
      if (node.target.starts_with('/'))
        resolved.clear();
      // Goes ahead of the remaining parts, which are then looked up inside the target.
      std::vector<std::string> target = Components(node.target);
      pending.insert(pending.begin(), target.begin(), target.end());
      continue;
    }
    if (!last && node.kind != FileKind::kDirectory)
      return std::nullopt;
  }
  return KeyOf(resolved);
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view path, bool followLast) const {
  std::optional<std::string> key = Resolve(path, followLast);
  if (!key)
    return nullptr;
  auto found = nodes_.find(*key);
  return found == nodes_.end() ? nullptr : &found->second;
}

template <typename Answer>
auto MemoryFileSystem::Ask(Call call, std::string_view path, Answer answer) {
  // Lives outside the locked block so that it outlasts the lock; the answer's type must therefore
  // be default-constructible and assignable.
  decltype(answer()) given;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken before the hook runs, so a change made there shows only in later questions.
    given = answer();
    calls.push_back({call, std::string(path)});
  }
  // A hook that calls AddFile takes the mutex itself and would deadlock if it were still held
  // here.
  if (afterCall)
    afterCall(call, path);
  return given;
}

std::size_t MemoryFileSystem::CountOf(Call call, std::string_view path) const {
  // Another thread's question may be growing the vector while it is counted.
  std::lock_guard<std::mutex> lock(mutex_);
  return std::size_t(std::count_if(calls.begin(), calls.end(), [&](const auto& record) {
    return record.call == call && record.path == path;
  }));
}

std::size_t MemoryFileSystem::CountOf(Call call) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::size_t(std::count_if(calls.begin(), calls.end(),
                                   [&](const auto& record) { return record.call == call; }));
}

std::unique_ptr<ReadableFile> MemoryFileSystem::OpenForReading(std::string_view path) {
  return Ask(Call::kOpenForReading, path, [&] {
    const Node* node = Find(path, true);
    std::unique_ptr<ReadableFile> file;
    // A pseudo file is refused here, though CanOpenForReading accepts it.
    if (node != nullptr && node->kind == FileKind::kRegular && !node->pseudo)
      file = std::make_unique<MemoryReadableFile>(node->bytes);
    return file;
  });
}

bool MemoryFileSystem::CanOpenForReading(std::string_view path) {
  return Ask(Call::kCanOpenForReading, path, [&] {
    const Node* node = Find(path, true);
    return node != nullptr && node->kind == FileKind::kRegular;
  });
}

FileKind MemoryFileSystem::KindOf(std::string_view path) {
  return Ask(Call::kKindOf, path, [&] {
    const Node* node = Find(path, true);
    return node != nullptr ? node->kind : FileKind::kMissing;
  });
}

FileKind MemoryFileSystem::KindOfEntry(std::string_view path) {
  return Ask(Call::kKindOfEntry, path, [&] {
    // A link in last place is reported as a link, even a dangling one, for which KindOf says
    // missing.
    const Node* node = Find(path, false);
    return node != nullptr ? node->kind : FileKind::kMissing;
  });
}

bool MemoryFileSystem::ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                                     std::string& error) {
  return Ask(Call::kListDirectory, path, [&] {
    entries.clear();
    std::optional<std::string> key = Resolve(path, true);
    const Node* node = key ? &nodes_.at(*key) : nullptr;
    bool listed = node != nullptr && node->kind == FileKind::kDirectory;
    if (listed) {
      const std::string prefix = ChildPrefix(*key);
      for (auto it = nodes_.lower_bound(prefix);
           it != nodes_.end() && it->first.starts_with(prefix); ++it) {
        std::string_view name = std::string_view(it->first).substr(prefix.size());
        if (name.find('/') == std::string_view::npos)
          entries.push_back({std::string(name), it->second.kind});
      }
    } else {
      // A dangling link or a failed step on the way also gives the first message.
      error = node == nullptr ? "No such file or directory" : "Not a directory";
    }
    return listed;
  });
}

std::optional<FileIdentity> MemoryFileSystem::IdentityOf(std::string_view path) {
  return Ask(Call::kIdentityOf, path, [&] {
    const Node* node = Find(path, true);
    std::optional<FileIdentity> identity;
    // The first number is the same for every node, so the inode alone tells files apart; a link
    // and its target give equal identities.
    if (node != nullptr)
      identity = FileIdentity{1, node->inode};
    return identity;
  });
}

std::optional<std::string> MemoryFileSystem::CanonicalPath(std::string_view path) {
  return Ask(Call::kCanonicalPath, path, [&] { return Resolve(path, true); });
}

bool MemoryFileSystem::IsOnPseudoFileSystem(std::string_view path) {
  return Ask(Call::kIsOnPseudoFileSystem, path, [&] {
    const Node* node = Find(path, true);
    return node != nullptr && node->pseudo;
  });
}

std::optional<FileVersion> MemoryFileSystem::VersionOf(std::string_view path) {
  return Ask(Call::kVersionOf, path, [&] {
    const Node* node = Find(path, true);
    std::optional<FileVersion> version;
    if (node == nullptr)
      return version;
    version.emplace();
    version->identity = FileIdentity{1, node->inode};
    version->size = node->bytes != nullptr ? node->bytes->size() : 0;
    // The last case is for special files: a link cannot get here, since Find has followed it.
    version->mode = node->kind == FileKind::kRegular     ? S_IFREG | 0644
                    : node->kind == FileKind::kDirectory ? S_IFDIR | 0755
                                                         : S_IFIFO | 0644;
    // A counter and not a clock: good for telling versions apart, not for reading as a date.
    version->modified = version->changed = node->changed;
    return version;
  });
}

}  // namespace zarvinek
