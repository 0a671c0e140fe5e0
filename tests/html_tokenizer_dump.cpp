// Prints the start tags that the tokenizer reports for each file named on
// the command line (or, for "-", on each line of standard input), for the
// comparison with html5lib in html_tokenizer_differential.py:
//
//   #document PATH
//   NAME TAB SELF-CLOSING(0/1) { TAB ATTRIBUTE-NAME TAB VALUE }
//
// where the NAME of an SVG or MathML element is written "svg:NAME" or
// "math:NAME",
// and with backslash, TAB, LF and CR inside names and values written as \\, \t,
// \n and \r.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/web/html_tokenizer.h"
#include "engine/web/page_encoding.h"

namespace {

void PutEscaped(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

class PrintingSink final : public zarvinek::web::StartTagSink {
 public:
  void OnStartTag(const zarvinek::web::StartTag& tag) override {
    if (tag.space == zarvinek::web::ElementNamespace::kSvg)
      out += "svg:";
    if (tag.space == zarvinek::web::ElementNamespace::kMathMl)
      out += "math:";
    PutEscaped(tag.name, out);
    out += tag.selfClosing ? "\t1" : "\t0";
    for (const zarvinek::web::TagAttribute& attribute : tag.attributes) {
      out += '\t';
      PutEscaped(attribute.name, out);
      out += '\t';
      PutEscaped(attribute.value, out);
    }
    out += '\n';
  }
  std::string out;
};

bool Dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "html_tokenizer_dump: cannot read %s\n", path.c_str());
    return false;
  }
  const std::string document((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  PrintingSink sink;
  sink.out = "#document " + path + "\n";
  std::string decoded;
  zarvinek::web::TokenizeHtml(zarvinek::web::PageText(document, decoded), sink);
  std::fwrite(sink.out.data(), 1, sink.out.size(), stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-") {
      for (std::string path; std::getline(std::cin, path);)
        ok = Dump(path) && ok;
    } else {
      ok = Dump(argv[i]) && ok;
    }
  }
  return ok ? 0 : 1;
}
