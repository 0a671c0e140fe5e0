/*
 * Escapes text for markup in one pass, byte by byte; bytes from 0x80 up are copied unchanged, so
 * multi-byte UTF-8 characters stay whole.
 */
#include "cli/html_text.h"

namespace zarvinek {

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default: {
        unsigned char byte = static_cast<unsigned char>(c);
        // Tab, line feed and carriage return stay; 0x1B, for instance, becomes U+FFFD.
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F)
          out += "\uFFFD";
        else
          out += c;
      }
    }
  }
  return out;
}

}  // namespace zarvinek
