// The pages that a sitemap (sitemap.xml, or a sitemap index) lists, as
// files of the site on disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zarvinek {

struct SitemapPages {
  /// The files of the pages listed, in the order of the sitemaps.
  std::vector<std::string> pages;
  /// The URLs listed that lie outside the site URL: not checked.
  std::vector<std::string> outside;
};

/// Reads the sitemap at `path` (a file, or a URL below `siteUrl` that
/// names one) with expat: each `<loc>` of a
/// `<url>` is a page, each `<loc>` of a `<sitemap>` another sitemap, read
/// in its turn (each once). A URL at or below `siteUrl` is the file below
/// `rootDirectory` that the rest of its path names ('..' never leaves the
/// root); one that names a directory is its first index file (`indexFiles`)
/// that opens, or the first one's path when none does. False with `error`
/// set when a sitemap cannot be read or is not well-formed XML.
bool ReadSitemap(std::string_view path, const std::string& rootDirectory,
                 const std::string& siteUrl, const std::vector<std::string>& indexFiles,
                 FileSystem& files, SitemapPages& result, std::string& error);

}  // namespace zarvinek
