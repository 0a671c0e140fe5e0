/*
 * Judges a path by the extension of its last component alone, looked up in a fixed table without
 * asking the disk.
 */
#include "cli/page_names.h"

#include <algorithm>
#include <string>

namespace zarvinek {
namespace {

// Lower case; the name's own is folded to compare.
constexpr std::string_view kNoPageExtensions[] = {
    "md",  "markdown", "rst", "txt", "adoc", "asciidoc", "org",  "tex", "pdf",  "png",
    "jpg", "jpeg",     "gif", "svg", "webp", "ico",      "bmp",  "tif", "tiff", "css",
    "js",  "json",     "csv", "zip", "gz",   "tar",      "yaml", "yml", "toml",
};

}  // namespace

bool NamesNoPage(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  std::size_t dot = name.rfind('.');
  // A leading dot begins no extension: `.txt` may be a page, while `a.tar.GZ` is looked up as
  // `gz`.
  if (dot == std::string_view::npos || dot == 0)
    return false;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(std::begin(kNoPageExtensions), std::end(kNoPageExtensions), extension) !=
         std::end(kNoPageExtensions);
}

}  // namespace zarvinek
