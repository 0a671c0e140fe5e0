#include "cli/orphan_files.h"

#include <algorithm>
#include <optional>

#include "platform/ascii_case.h"

namespace zarvinek {
namespace {

std::string Join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += name;
  return path;
}

// The components of `path`, without empty ones; `trailingSlash` tells
// whether it ends in '/' after a name.
std::vector<std::string_view> Components(std::string_view path, bool& trailingSlash) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos)
      slash = path.size();
    if (slash > start)
      parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  trailingSlash = !parts.empty() && path.ends_with('/');
  return parts;
}

// The absolute path of `base` (absolute, without `.` or `..`) followed by
// `tail`, with `.` and `..` folded by their text: `x/..` goes, `..` above
// the root goes, and a path that ends in a `.`, a folded `..` or a '/'
// keeps a '/' at its end, as the text of a directory.
std::string FoldByText(std::string_view base, const std::vector<std::string_view>& tail,
                       bool trailingSlash) {
  bool unused = false;
  std::vector<std::string_view> names = Components(base, unused);
  bool endsWithSlash = false;
  for (std::string_view part : tail) {
    if (part == ".") {
      endsWithSlash = true;
    } else if (part == "..") {
      if (!names.empty())
        names.pop_back();
      endsWithSlash = true;
    } else {
      names.push_back(part);
      endsWithSlash = false;
    }
  }
  std::string folded;
  for (std::string_view name : names) {
    folded += '/';
    folded += name;
  }
  if (folded.empty())
    return "/";
  if (endsWithSlash || trailingSlash)
    folded += '/';
  return folded;
}

// The canonical form of `path`: the canonical path of its longest leading
// part that exists, followed by the rest folded by its text.
std::string WeaklyCanonicalPath(FileSystem& files, std::string_view path) {
  std::string absolute;
  if (!path.starts_with('/')) {
    absolute = files.CanonicalPath(".").value_or("");
    absolute += '/';
  }
  absolute += path;
  if (std::optional<std::string> canonical = files.CanonicalPath(absolute))
    return *canonical;

  bool trailingSlash = false;
  const std::vector<std::string_view> parts = Components(absolute, trailingSlash);
  std::string existing = "/";
  std::size_t existingParts = 0;
  for (; existingParts < parts.size(); ++existingParts) {
    std::string longer = Join(existing, parts[existingParts]);
    if (files.KindOf(longer) == FileKind::kMissing)
      break;
    existing = std::move(longer);
  }
  const std::vector<std::string_view> rest(parts.begin() + std::ptrdiff_t(existingParts),
                                           parts.end());
  std::optional<std::string> canonical = files.CanonicalPath(existing);
  if (!canonical)
    return FoldByText("/", parts, trailingSlash);
  return FoldByText(*canonical, rest, trailingSlash);
}

}  // namespace

std::string MetPaths::Key(std::string_view path) const {
  std::string key = WeaklyCanonicalPath(files_, path);
  if (!caseSensitive_)
    FoldAsciiInPlace(key);
  return key;
}

void MetPaths::Add(std::string_view path) {
  keys_.insert(Key(path));
}

bool MetPaths::Contains(std::string_view path) const {
  return keys_.count(Key(path)) != 0;
}

bool IsSameFile(FileSystem& files, std::string_view path, std::uint64_t device,
                std::uint64_t inode) {
  return files.IdentityOf(path) == FileIdentity{device, inode};
}

std::vector<std::string> FindOrphanFiles(FileSystem& files, std::string_view directory,
                                         const MetPaths& met, std::vector<MessageText>& errors) {
  std::vector<std::string> orphans;
  std::vector<std::string> pending{std::string(directory)};
  std::vector<DirectoryEntry> entries;
  std::string error;
  while (!pending.empty()) {
    std::string current = std::move(pending.back());
    pending.pop_back();
    const bool listed = files.ListDirectory(current, entries, error);
    for (const DirectoryEntry& entry : entries) {
      std::string path = Join(current, entry.name);
      // The entry itself first: a symbolic link to a directory is not entered.
      if (entry.kind == FileKind::kDirectory) {
        pending.push_back(std::move(path));
      } else if ((entry.kind == FileKind::kRegular || (entry.kind == FileKind::kSymbolicLink &&
                                                       files.KindOf(path) == FileKind::kRegular)) &&
                 !met.Contains(path)) {
        orphans.push_back(std::move(path));
      }
    }
    if (!listed)
      errors.push_back(EnglishMessage("'%s' cannot be read: %s", {current, error}));
  }
  std::sort(orphans.begin(), orphans.end());
  return orphans;
}

}  // namespace zarvinek
