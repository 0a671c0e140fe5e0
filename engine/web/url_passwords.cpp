#include "engine/web/url_passwords.h"

#include <algorithm>
#include <cstring>

namespace zarvinek::web {
namespace {

bool IsSlash(char c) {
  return c == '/' || c == '\\';
}

// What may stand before the "//" of a URL written in some text: the
// scheme's ':', or a character that ends a word.
bool MayStartAUrl(std::string_view text, std::size_t slashes) {
  if (slashes == 0)
    return true;
  char before = text[slashes - 1];
  return before == ':' || static_cast<unsigned char>(before) <= 0x20 ||
         std::strchr("\"'`(<=>,;[{", before) != nullptr;
}

// Where the authority that begins at `start` ends: at the path, query or
// fragment, as a browser reads it, or at a space or control byte, where
// the text around the URL goes on. A quote does not end it: a browser
// takes one into the user name or password (and a URL it has read holds
// a "'" there as it stands).
std::size_t AuthorityEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size()) {
    char c = text[end];
    if (IsSlash(c) || c == '?' || c == '#' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      break;
    ++end;
  }
  return end;
}

}  // namespace

bool MaskUrlPasswords(std::string_view text, std::string& masked) {
  // Two searches that memchr runs pass over nearly every text: a password
  // needs an '@' after the "//" (or a backslash) that starts its URL, and
  // the '@' of a result line's marker has none before it.
  if (text.find('@') == std::string_view::npos)
    return false;
  std::size_t urlStart = std::min(text.find("//"), text.find('\\'));
  if (urlStart == std::string_view::npos || text.find('@', urlStart) == std::string_view::npos)
    return false;
  bool found = false;
  std::size_t copied = 0;  // bytes of `text` already in `masked`
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (!IsSlash(text[at]) || !IsSlash(text[at + 1]) || !MayStartAUrl(text, at))
      continue;
    std::size_t start = at + 2;
    std::size_t end = AuthorityEnd(text, start);
    std::string_view authority = text.substr(start, end - start);
    std::size_t userEnd = authority.rfind('@');
    std::size_t colon = authority.substr(0, userEnd).find(':');
    at = end == start ? at : end - 1;
    if (userEnd == std::string_view::npos || colon == std::string_view::npos ||
        colon + 1 == userEnd || authority.substr(colon + 1, userEnd - colon - 1) == kMaskedPassword)
      continue;
    if (!found)
      masked.clear();
    found = true;
    masked.append(text.substr(copied, start + colon + 1 - copied));
    masked.append(kMaskedPassword);
    copied = start + userEnd;
  }
  if (found)
    masked.append(text.substr(copied));
  return found;
}

std::string WithUrlPasswordsMasked(std::string_view text) {
  std::string masked;
  return MaskUrlPasswords(text, masked) ? masked : std::string(text);
}

}  // namespace zarvinek::web
