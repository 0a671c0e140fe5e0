#include "tests/site_generator.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zarvinek::testing {
namespace {

void WritePage(const std::filesystem::path& path, const std::string& html) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << html;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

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
