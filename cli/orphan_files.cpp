/*
 * Finds the files on disk that a run did not come across, by walking a directory tree and looking
 * each regular file up in a set of met paths. Paths are reduced to the same key on `Add` and on
 * `Contains`, so different spellings of one file match. The run's paths must all be added before
 * the search, or files it met would be reported as orphans.
 */
#include "cli/orphan_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zarvinek {
namespace fs = std::filesystem;
namespace {

std::string Join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += name;
  return path;
}

}  // namespace

std::string MetPaths::Key(std::string_view path) const {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
  if (error)
    absolute = fs::path(std::string(path));
  // Unlike a plain canonical path, this accepts one whose last parts do not exist, such as a
  // broken link's target. If it fails, the key is normalized by text alone, without following
  // symbolic links.
  fs::path canonical = fs::weakly_canonical(absolute, error);
  std::string key = error ? absolute.lexically_normal().native() : canonical.native();
  // Folding comes after the file system has resolved the path, which needs the real spelling.
  // Bytes outside a-z stay as they are.
  if (!caseSensitive_) {
    for (char& c : key) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

void MetPaths::Add(std::string_view path) {
  keys_.insert(Key(path));
}

bool MetPaths::Contains(std::string_view path) const {
  return keys_.count(Key(path)) != 0;
}

bool IsSameFile(std::string_view path, std::uint64_t device, std::uint64_t inode) {
  struct stat file {};
  return ::stat(std::string(path).c_str(), &file) == 0 && std::uint64_t(file.st_dev) == device &&
         std::uint64_t(file.st_ino) == inode;
}

std::vector<std::string> FindOrphanFiles(std::string_view directory, const MetPaths& met,
                                         std::vector<std::string>& errors) {
  std::vector<std::string> orphans;
  // A stack of directories still to read replaces recursion, so deep trees do not use up the call
  // stack.
  std::vector<std::string> pending{std::string(directory)};
  while (!pending.empty()) {
    std::string current = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator entries(fs::path(current), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      std::string path = Join(current, entries->path().filename().native());
      std::error_code ignored;
      // The entry itself first: a symbolic link to a directory is not entered.
      if (entries->is_directory(ignored) && !entries->is_symlink(ignored)) {
        pending.push_back(std::move(path));
      } else if (fs::is_regular_file(fs::path(path), ignored) && !met.Contains(path)) {
        orphans.push_back(std::move(path));
      }
    }
    // Also reached when reading fails midway; orphans found before that are kept.
    if (error)
      errors.push_back("'" + current + "' cannot be read: " + error.message());
  }
  // Directory entries come in no fixed order, so sorting makes the output repeatable.
  std::sort(orphans.begin(), orphans.end());
  return orphans;
}

}  // namespace zarvinek
