#include "tests/site_generator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

namespace zarvinek::testing {
namespace {

void WritePage(const std::filesystem::path& path, const std::string& html) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << html;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

// The pieces that the links of an awkward site are made of: names of its
// directories and pages, some in other case, some of nothing there, and the
// steps that fold.
constexpr std::string_view kLinkPieces[] = {
    "..",       ".",        "",         "...",       ". .",       "..x",   "x..",   "a.",
    "sub",      "Sub2",     "SUB2",     "deep",      "DEEP",      "a",     "A",     "dirlink",
    "back",     "z.htm",    "Z.HTM",    "index.htm", "INDEX.HTM", "p.htm", "c.htm", "missing.htm",
    "\xE8.htm", "\xC8.HTM", "pipe.htm", "self",
};
constexpr std::string_view kAwkwardDirectories[] = {"...", ". .", "..x",  "x..",
                                                    "a.",  "sub", "Sub2", "deep/a"};
constexpr std::string_view kLinkDirectories[] = {"...",      ". .",   "..x",    "x..",    "a.",
                                                 "sub",      "Sub2",  "deep",   "deep/a", "dirlink",
                                                 "sub/back", "empty", "a./self"};
constexpr std::string_view kAwkwardPageNames[] = {"index.htm", "z.htm", "p.htm", "INDEX.HTM"};
constexpr std::string_view kDirectoryFiles[] = {"index.htm", "INDEX.HTM", "z.htm"};
// Tag and attribute of each kind of link: the first three are followed.
constexpr std::string_view kLinkTags[][2] = {
    {"A", "HREF"},     {"FRAME", "SRC"}, {"AREA", "HREF"},   {"IMG", "SRC"},
    {"SCRIPT", "SRC"}, {"LINK", "HREF"}, {"FORM", "ACTION"},
};

class AwkwardSiteWriter {
 public:
  explicit AwkwardSiteWriter(std::uint32_t seed) : random_(seed) {}

  std::vector<std::string> Write(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    std::vector<std::string> pages;
    for (std::string_view directory : kAwkwardDirectories) {
      std::filesystem::create_directories(root / directory);
      for (std::string_view name : kAwkwardPageNames) {
        if (Chance(40))
          pages.push_back(std::string(directory) + "/" + std::string(name));
      }
    }
    std::filesystem::create_directories(root / "empty");
    pages.push_back("index.htm");
    pages.push_back("sub\\page.htm");
    pages.push_back("\xE8.htm");  // not UTF-8: 'č' in code page 1250
    std::filesystem::create_directory_symlink("sub", root / "dirlink");
    std::filesystem::create_directory_symlink("../...", root / "sub" / "back");
    targets_ = pages;
    targets_.push_back("a./c.htm");
    targets_.push_back("link.htm");
    std::filesystem::create_symlink(".../z.htm", root / "link.htm");
    // A FIFO that a link may lead to: it must not be opened as a page.
    if (::mkfifo((root / "sub" / "pipe.htm").c_str(), 0644) != 0)
      throw std::runtime_error("cannot make a FIFO in " + root.string());
    targets_.push_back("sub/pipe.htm");
    for (const std::string& page : pages) {
      const std::size_t slash = page.rfind('/');
      WritePage(root / page, PageHtml(slash == std::string::npos ? "" : page.substr(0, slash), ""));
    }
    // Each step of the chain adds `step` slashes to the path of the page,
    // which is the same file at every depth; or it goes once more through
    // a link to its own directory, which the kernel follows only so often.
    std::filesystem::create_directory_symlink(".", root / "a." / "self");
    const std::size_t steps[] = {12, 32, 64, 256};
    const std::size_t step = steps[Below(std::size(steps))];
    const std::string next = Chance(25) ? "self/c.htm" : "." + std::string(step + 1, '/') + "c.htm";
    WritePage(root / "a." / "c.htm", PageHtml("a.", "<A HREF=\"" + next + "\">\n"));
    return Arguments(pages);
  }

 private:
  bool Chance(unsigned percent) { return Below(100) < percent; }
  std::size_t Below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

  // A link from a page in `from` (a directory, "" for the top): mostly to
  // a page or a directory of the site, spelled another way each time
  // (climbing from the top, steps that fold, other case, '\'), else a
  // path of random pieces.
  std::string Link(std::string_view from) {
    std::string link;
    if (Chance(70)) {
      if (!from.empty() && !Chance(10)) {
        const std::size_t levels = 1 + std::size_t(std::count(from.begin(), from.end(), '/'));
        for (std::size_t i = 0; i < levels; ++i)
          link.append("../");
      }
      const bool page = Chance(60);
      const std::string& target =
          page ? targets_[Below(targets_.size())] : std::string(Pick(kLinkDirectories));
      link.append(Respell(target));
      if (!page && Chance(30))
        link.push_back('/');
    } else {
      if (Chance(8))
        link.push_back('/');
      const std::size_t pieces = 1 + Below(5);
      for (std::size_t i = 0; i < pieces; ++i) {
        if (i != 0)
          link.push_back(Chance(10) ? '\\' : '/');
        link.append(Pick(kLinkPieces));
      }
      if (Chance(5))
        link.push_back('/');
    }
    if (Chance(5))
      link.append(Chance(50) ? "?q=1" : "#part");
    return link;
  }

  // `path` with steps that the kernel or the folding take back put between
  // its components, some components in capitals and some '/' as '\'.
  std::string Respell(std::string_view path) {
    static constexpr std::string_view kDetours[] = {
        "./",          "/",           "../",    "sub/../", ".../../",  "..x/../",
        "missing/../", "dirlink/../", "a./../", ". ./../", "z.htm/../"};
    std::string spelled;
    std::size_t start = 0;
    while (true) {
      if (Chance(15))
        spelled.append(Pick(kDetours));
      const std::size_t slash = path.find('/', start);
      std::string component(
          path.substr(start, slash == std::string_view::npos ? slash : slash - start));
      if (Chance(10)) {
        for (char& c : component)
          c = char(std::toupper(static_cast<unsigned char>(c)));
      }
      spelled.append(component);
      if (slash == std::string_view::npos)
        return spelled;
      spelled.push_back(Chance(10) ? '\\' : '/');
      start = slash + 1;
    }
  }

  std::string PageHtml(std::string_view from, const std::string& first) {
    std::string html = "<HTML>\n" + first;
    const std::size_t links = 2 + Below(8);
    for (std::size_t i = 0; i < links; ++i) {
      const auto& tag = Pick(kLinkTags);
      html.append("<").append(tag[0]).append(" ").append(tag[1]).append("=\"");
      html.append(Link(from)).append("\">\n");
    }
    return html + "</HTML>\n";
  }

  std::vector<std::string> Arguments(const std::vector<std::string>& pages) {
    std::vector<std::string> args;
    if (Chance(85))
      args.push_back("--follow");
    if (Chance(60)) {
      args.push_back("--directory-file");
      args.push_back(std::string(Pick(kDirectoryFiles)));
    }
    if (Chance(20))
      args.push_back("--case-sensitive");
    if (Chance(15))
      args.push_back("--root-links");
    if (Chance(15)) {
      const char* depths[] = {"1", "2", "3", "-1"};
      args.push_back("--depth");
      args.push_back(Pick(depths));
    }
    args.push_back("--list-files");
    if (Chance(50))
      args.push_back("--show-depth");
    if (Chance(50)) {
      args.push_back("--show-all");
    } else {
      const char* shows[] = {"--show-ok", "--show-already", "--show-same", "--show-unchecked"};
      for (const char* show : shows) {
        if (Chance(50))
          args.push_back(show);
      }
    }
    if (Chance(50))
      args.push_back("--stats");
    const std::size_t files = 1 + Below(3);
    for (std::size_t i = 0; i < files; ++i) {
      if (Chance(30))
        args.push_back("a./c.htm");
      else
        args.push_back(pages[Below(pages.size())]);
    }
    return args;
  }

  std::mt19937 random_;
  std::vector<std::string> targets_;  // the pages that links aim at
};

}  // namespace

std::vector<std::string> WriteAwkwardSite(const std::string& directory, std::uint32_t seed) {
  return AwkwardSiteWriter(seed).Write(directory);
}

std::string WriteSite(const std::string& directory, SiteShape shape, std::size_t documents) {
  const std::filesystem::path root = directory;
  std::filesystem::create_directories(root);
  std::filesystem::create_directories(root / "img");
  WritePage(root / "img" / "logo.png", "");
  const std::string image = "<IMG SRC=\"";
  if (shape == SiteShape::kChain) {
    // page1.htm ... page(N-1).htm, each linking to the next and to the logo.
    for (std::size_t i = 0; i + 1 < documents; ++i) {
      std::string name = i == 0 ? "index.htm" : "page" + std::to_string(i) + ".htm";
      std::string html = "<HTML><BODY>" + image + "img/logo.png\">\n";
      html += "<A HREF=\"page" + std::to_string(i + 1) + ".htm\">next</A>\n";
      WritePage(root / name, html + "</BODY></HTML>\n");
    }
    const std::string last =
        documents == 1 ? "index.htm" : "page" + std::to_string(documents - 1) + ".htm";
    WritePage(root / last, "<HTML>" + image + "img/logo.png\"></HTML>\n");
    return (root / "index.htm").string();
  }
  // About as many sections as pages in each: s0/ ... with p0.htm ...
  const std::size_t sections =
      std::max<std::size_t>(1, std::size_t(std::sqrt(double(documents - 1))));
  std::size_t left = documents - 1 - sections;
  std::string index = "<HTML>\n";
  for (std::size_t s = 0; s < sections; ++s) {
    // Appended, not `"s" + std::to_string(s)`, which GCC 12 wrongly warns
    // about (-Wrestrict) at -O2 and above.
    const std::string section = std::string("s").append(std::to_string(s));
    std::filesystem::create_directories(root / section);
    std::size_t pages = left / (sections - s);
    left -= pages;
    std::string html = "<HTML>" + image + "../img/logo.png\">\n";
    for (std::size_t p = 0; p < pages; ++p) {
      const std::string page = std::string("p").append(std::to_string(p)).append(".htm");
      html += "<A HREF=\"" + page + "\">" + page + "</A>\n";
      WritePage(root / section / page,
                "<HTML>" + image + "../img/logo.png\"><A HREF=\"../index.htm\">up</A></HTML>\n");
    }
    WritePage(root / section / "index.htm", html + "</HTML>\n");
    index += "<A HREF=\"" + section + "/index.htm\">" + section + "</A>\n";
  }
  WritePage(root / "index.htm", index + "</HTML>\n");
  return (root / "index.htm").string();
}

}  // namespace zarvinek::testing
