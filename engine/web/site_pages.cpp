#include "engine/web/site_pages.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

bool EndsWithCaseless(std::string_view text, std::string_view lowerSuffix) {
  if (text.size() < lowerSuffix.size())
    return false;
  return EqualFoldingAscii(text.substr(text.size() - lowerSuffix.size()), lowerSuffix);
}

void Walk(FileSystem& files, const std::string& directory, std::vector<std::string>& pages,
          std::vector<MessageText>& errors) {
  std::vector<DirectoryEntry> entries;
  std::string error;
  if (!files.ListDirectory(directory, entries, error))
    errors.push_back(EnglishMessage("'%s' cannot be read: %s", {directory, error}));
  for (const DirectoryEntry& entry : entries) {
    std::string path = JoinPath(directory, entry.name);
    FileKind kind = entry.kind;
    if (kind == FileKind::kSymbolicLink) {
      // A link to a page counts as the page; a link to a directory is not
      // followed.
      kind = files.KindOf(path);
      if (kind == FileKind::kDirectory)
        continue;
    }
    if (kind == FileKind::kDirectory)
      Walk(files, path, pages, errors);
    else if (kind == FileKind::kRegular && HasPageExtension(entry.name))
      pages.push_back(std::move(path));
  }
}

}  // namespace

bool HasHtmlExtension(std::string_view path) {
  return EndsWithCaseless(path, ".html") || EndsWithCaseless(path, ".htm") ||
         EndsWithCaseless(path, ".xhtml");
}

bool HasMarkdownExtension(std::string_view path) {
  return EndsWithCaseless(path, ".md") || EndsWithCaseless(path, ".markdown");
}

bool HasPageExtension(std::string_view path) {
  return HasHtmlExtension(path) || HasMarkdownExtension(path);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path;
  if (directory.empty() || directory == ".") {
    path.assign(name);
    return path;
  }
  path.assign(directory);
  if (path.back() != '/')
    path += '/';
  path += name;
  return path;
}

void ListSitePages(FileSystem& files, std::string_view directory, std::vector<std::string>& pages,
                   std::vector<MessageText>& errors) {
  std::size_t first = pages.size();
  Walk(files, std::string(directory), pages, errors);
  // Byte order of the whole path (not of each name: "a-b/x" before "a/x").
  std::sort(pages.begin() + static_cast<std::ptrdiff_t>(first), pages.end());
}

}  // namespace zarvinek::web
