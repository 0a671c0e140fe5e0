// Writes a generated documentation site of a given number of pages, for
// measuring how a whole-site check grows with the size of the site:
//
//   docs_site_generator DIRECTORY PAGES
//
// The pages stand in folders of 100 (DIRECTORY/s0000/p00.html ...) below
// DIRECTORY/index.html, which links to the first page of every folder. Each
// page is about 6 KB of HTML in the manner of generated documentation: a
// head with a style sheet and a script, navigation to the site's index, its
// folder's first page and the pages before and after it, a body of
// paragraphs with links into the same page, to other pages of its folder
// and of the next folders, to an image, to places on the web, and now and
// then to a page that does not exist. Every page is reached from the index.
// The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr long kPagesPerFolder = 100;

std::string FolderName(long folder) {
  char name[32];
  std::snprintf(name, sizeof name, "s%04ld", folder);
  return name;
}

std::string PageName(long page) {
  char name[32];
  std::snprintf(name, sizeof name, "p%02ld.html", page % kPagesPerFolder);
  return name;
}

// The link from a page of `fromFolder` to page `page`.
std::string LinkTo(long fromFolder, long page) {
  long folder = page / kPagesPerFolder;
  if (folder == fromFolder)
    return PageName(page);
  return "../" + FolderName(folder) + "/" + PageName(page);
}

std::string Page(long page, long pages) {
  long folder = page / kPagesPerFolder;
  std::string html;
  html.reserve(8192);
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n";
  html += "<title>Page " + std::to_string(page) + "</title>\n";
  html += "<link rel=\"stylesheet\" href=\"../_static/style.css\" type=\"text/css\" />\n";
  html += "<script src=\"../_static/search.js\"></script>\n</head>\n<body>\n";
  html += "<div class=\"related\" role=\"navigation\"><ul>\n";
  html += "<li><a href=\"../index.html\" title=\"Index\">index</a></li>\n";
  html += "<li><a href=\"" + LinkTo(folder, folder * kPagesPerFolder) + "\">folder</a></li>\n";
  if (page > 0)
    html += "<li><a href=\"" + LinkTo(folder, page - 1) + "\" accesskey=\"P\">previous</a></li>\n";
  if (page + 1 < pages)
    html += "<li><a href=\"" + LinkTo(folder, page + 1) + "\" accesskey=\"N\">next</a></li>\n";
  html += "</ul></div>\n<div class=\"body\" role=\"main\">\n";
  html += "<h1 id=\"top\">Page " + std::to_string(page) + "<a class=\"headerlink\" href=\"#top\" ";
  html += "title=\"Link to this heading\">&para;</a></h1>\n";
  for (long paragraph = 0; paragraph < 12; ++paragraph) {
    long other = (page * 7 + paragraph * 13) % pages;
    long near = folder * kPagesPerFolder + (page + paragraph * 3) % kPagesPerFolder;
    if (near >= pages)
      near = page;
    html += "<p>The <code class=\"docutils literal notranslate\"><span class=\"pre\">item";
    html += std::to_string(paragraph);
    html += "</span></code> of this page is described in <a class=\"reference internal\" href=\"";
    html += LinkTo(folder, near) + "#section-" + std::to_string(paragraph) + "\">";
    html += "the section nearby</a>, and further in <a class=\"reference internal\" href=\"";
    html += LinkTo(folder, other) + "\"><em>another page</em></a>; see also ";
    html += "<a class=\"reference external\" href=\"https://example.org/item/";
    html += std::to_string(paragraph) + "\">the project's site</a> and ";
    html += "<a href=\"#item-" + std::to_string(paragraph) + "\">this item</a>.\n";
    html += "Some plain words follow, as documentation has them, to give the paragraph the ";
    html += "length of a real one.</p>\n";
  }
  html += "<p><img src=\"../_static/logo.png\" alt=\"logo\" /> ";
  if (page % 10 == 0)
    html += "<a href=\"missing-" + std::to_string(page) + ".html\">a page not written yet</a>";
  html += "</p>\n<!-- generated page; comments are skipped -->\n</div>\n</body>\n</html>\n";
  return html;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atol(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: docs_site_generator DIRECTORY PAGES\n");
    return 2;
  }
  const fs::path root = argv[1];
  const long pages = std::atol(argv[2]);
  std::error_code error;
  fs::create_directories(root / "_static", error);
  bool ok = !error && WriteFile(root / "_static" / "style.css", "body { margin: 0 }\n") &&
            WriteFile(root / "_static" / "search.js", "// search\n") &&
            WriteFile(root / "_static" / "logo.png", "PNG\n");
  std::string index = "<!DOCTYPE html>\n<html><head><title>Index</title></head><body><ul>\n";
  for (long folder = 0; ok && folder * kPagesPerFolder < pages; ++folder) {
    fs::create_directories(root / FolderName(folder), error);
    ok = !error;
    index += "<li><a href=\"" + FolderName(folder) + "/p00.html\">Folder " +
             std::to_string(folder) + "</a></li>\n";
  }
  index += "</ul></body></html>\n";
  ok = ok && WriteFile(root / "index.html", index);
  for (long page = 0; ok && page < pages; ++page) {
    ok = WriteFile(root / FolderName(page / kPagesPerFolder) / PageName(page), Page(page, pages));
  }
  if (!ok) {
    std::fprintf(stderr, "docs_site_generator: cannot write the site under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
