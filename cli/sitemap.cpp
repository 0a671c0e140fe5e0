/*
 * Collects the pages that a sitemap lists, following sitemap indexes to the sitemaps below them.
 * ReadLocs has expat drive a LocReader over one file and yields its URLs; ReadSitemap resolves
 * each against the site's root and sorts it into pages, further sitemaps to read, or URLs outside
 * the site. Everything is read from local files, nothing is fetched. The first file that cannot be
 * read or parsed ends the whole collection with an error, and result may by then hold entries from
 * sitemaps read earlier.
 */
#include "cli/sitemap.h"

#include <expat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "cli/language.h"
#include "engine/web/link_target.h"
#include "engine/web/site_pages.h"

namespace zarvinek {
namespace {

// The `<loc>`s of one sitemap, each with whether it names a sitemap.
struct Loc {
  std::string url;
  bool sitemap;
};

// The parser is made without namespace processing, so names arrive with their prefix as written:
// "sm:loc" gives "loc", and a name without a colon is returned whole.
std::string_view LocalName(const XML_Char* name) {
  std::string_view text(name);
  std::size_t colon = text.rfind(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

class LocReader {
 public:
  static void XMLCALL Start(void* data, const XML_Char* name, const XML_Char**) {
    auto& reader = *static_cast<LocReader*>(data);
    std::string_view local = LocalName(name);
    if (local == "loc") {
      reader.inLoc_ = true;
      reader.text_.clear();
    } else if (local == "url" || local == "sitemap") {
      // Remembered until the next url or sitemap element starts, so a loc takes its kind from the
      // latest of these; before any of them it counts as a page.
      reader.inSitemap_ = local == "sitemap";
    }
  }
  static void XMLCALL End(void* data, const XML_Char* name) {
    auto& reader = *static_cast<LocReader*>(data);
    if (LocalName(name) != "loc" || !reader.inLoc_)
      return;
    reader.inLoc_ = false;
    // Spaces around the URL are the file's layout.
    std::string& url = reader.text_;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!url.empty() && space(url.back()))
      url.pop_back();
    std::size_t first = 0;
    while (first < url.size() && space(url[first]))
      ++first;
    // A loc that is empty or holds only spaces is dropped; "\n  a.html " is kept as "a.html".
    if (first < url.size())
      reader.locs_.push_back({url.substr(first), reader.inSitemap_});
  }
  // Expat may deliver the text of one element in several pieces, so they are appended until End
  // takes the whole.
  static void XMLCALL Text(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<LocReader*>(data);
    if (reader.inLoc_)
      reader.text_.append(text, static_cast<std::size_t>(length));
  }

  std::vector<Loc> locs_;

 private:
  bool inLoc_ = false;
  bool inSitemap_ = false;
  std::string text_;
};

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

bool ReadLocs(const std::string& path, std::vector<Loc>& locs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in)
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened sets the fail bit without the end-of-file bit, which is what this
  // tells apart.
  if (!in && !in.eof()) {
    error = TranslatedText("--sitemap: cannot read '%s'", {path});
    return false;
  }
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (parser == nullptr)
    throw std::bad_alloc();
  LocReader reader;
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), LocReader::Start, LocReader::End);
  XML_SetCharacterDataHandler(parser.get(), LocReader::Text);
  // The whole text goes in as the final piece, so an empty or cut-off file is an error too. The
  // locs are handed over only after a full parse.
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) ==
      XML_STATUS_ERROR) {
    error = TranslatedText("--sitemap: '%s' is not a sitemap: %s at line %d",
                           {path, XML_ErrorString(XML_GetErrorCode(parser.get())),
                            static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser.get()))});
    return false;
  }
  locs = std::move(reader.locs_);
  return true;
}

}  // namespace

bool ReadSitemap(std::string_view path, const std::string& rootDirectory,
                 const std::string& siteUrl, const std::vector<std::string>& indexFiles,
                 FileSystem& files, SitemapPages& result, std::string& error) {
  web::SiteRoot root(rootDirectory);
  if (!root.SetSiteUrl(siteUrl, error))
    return false;
  // The document "x" stands directly in the root directory, so relative URLs are resolved from
  // there.
  const web::LinkBase base = web::LinkBase::OfDocument(web::JoinPath(rootDirectory, "x"), root);
  web::LinkTarget target;
  // A sitemap named by its URL is the file that the URL names.
  std::string first(path);
  if (first.starts_with("http://") || first.starts_with("https://")) {
    base.Resolve(first, root, target);
    if (target.kind != web::LinkKind::kLocal || target.NamesDirectory()) {
      error = TranslatedText(
          "--sitemap: '%s' is no file below --site-url, and sitemaps are not fetched", {first});
      return false;
    }
    first = target.text;
  }
  std::vector<std::string> sitemaps = {std::move(first)};
  // Paths already read, which keeps two indexes that list each other from looping forever. Pages
  // have no such check: one listed twice appears twice in the result.
  std::set<std::string> read;
  // A stack gives depth-first order: for an index listing a, b and c, a is read first, and
  // whatever a lists comes before b.
  while (!sitemaps.empty()) {
    std::string sitemap = std::move(sitemaps.back());
    sitemaps.pop_back();
    if (!read.insert(sitemap).second)
      continue;
    std::vector<Loc> locs;
    if (!ReadLocs(sitemap, locs, error))
      return false;
    std::vector<std::string> nested;
    for (const Loc& loc : locs) {
      base.Resolve(loc.url, root, target);
      if (target.kind != web::LinkKind::kLocal) {
        result.outside.push_back(loc.url);
        continue;
      }
      // An empty path is asked about as ".", while the index names below are joined to target.text
      // itself.
      std::string file = target.text.empty() ? std::string(".") : target.text;
      if (files.KindOf(file) == FileKind::kDirectory && !indexFiles.empty()) {
        // Without an index file a server has no page to give: the first
        // one's name is then reported as not there.
        std::string page = web::JoinPath(target.text, indexFiles.front());
        // The first name that can be opened wins: with index.html and index.htm configured and
        // only the latter present, the page is index.htm; with neither, it stays index.html.
        for (const std::string& name : indexFiles) {
          std::string index = web::JoinPath(target.text, name);
          if (files.CanOpenForReading(index)) {
            page = std::move(index);
            break;
          }
        }
        file = std::move(page);
      }
      (loc.sitemap ? nested : result.pages).push_back(std::move(file));
    }
    // The sitemaps of an index in their order: the first on top.
    sitemaps.insert(sitemaps.end(), nested.rbegin(), nested.rend());
  }
  return true;
}

}  // namespace zarvinek
