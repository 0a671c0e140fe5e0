/*
 * Scans the opening bytes of a page for the encoding its markup declares, without building a
 * document. DeclaredEncoding walks from one '<' to the next with a single offset, stepping over
 * comments, other tags and declarations, and stops at the first meta tag that yields an encoding.
 * AttributeReader pulls attributes from that offset one at a time; EncodingOfMeta weighs them and
 * hands the offset back, so that the walk goes on behind a meta tag that declares nothing. A
 * `content` value goes through EncodingOfContentType, which digs out the label after "charset=".
 */
#include "engine/web/meta_charset.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/web/encoding_labels.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

bool IsSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
// Setting bit 0x20 folds upper case onto lower, and the unsigned compare also rejects what lies
// below 'a': 'M' gives 12, while '@' gives -1, which wraps to a huge number.
bool IsLetter(char c) {
  return unsigned((c | 0x20) - 'a') < 26u;
}

// `at` must not exceed text.size(): the subtraction is unsigned and would wrap.
bool StartsWithFolding(std::string_view text, std::size_t at, std::string_view lowerWord) {
  return text.size() - at >= lowerWord.size() &&
         EqualFoldingAscii(text.substr(at, lowerWord.size()), lowerWord);
}

struct Attribute {
  std::string name;   // lower case
  std::string value;  // lower case
};

// Reads the bytes of a tag's attributes as the prescan does: no character
// references, no quotes in names, letters lower-cased.
class AttributeReader {
 public:
  AttributeReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  std::size_t position() const { return at_; }

  // The next attribute, or nothing at the tag's '>' or the end of the text.
  std::optional<Attribute> Next() {
    while (at_ < text_.size() && (IsSpace(text_[at_]) || text_[at_] == '/'))
      ++at_;
    if (at_ >= text_.size() || text_[at_] == '>')
      return std::nullopt;
    Attribute attribute;
    for (;; ++at_) {
      // Text that ends inside a name drops the attribute, so a name cut off by the scan limit is
      // not taken for a whole one.
      if (at_ >= text_.size())
        return std::nullopt;
      const char c = text_[at_];
      // A '=' in first place belongs to the name: `<meta =x>` has an attribute called "=x".
      if (c == '=' && !attribute.name.empty()) {
        ++at_;
        break;
      }
      // Space may stand between the name and its '='. When no '=' follows, the attribute has an
      // empty value and at_ already rests on what comes next.
      if (IsSpace(c)) {
        while (at_ < text_.size() && IsSpace(text_[at_]))
          ++at_;
        if (at_ >= text_.size() || text_[at_] != '=')
          return attribute;
        ++at_;
        break;
      }
      // Left unread, so that the next call sees the '>' and ends the tag.
      if (c == '/' || c == '>')
        return attribute;
      attribute.name.push_back(LowerAsciiLetter(c));
    }
    while (at_ < text_.size() && IsSpace(text_[at_]))
      ++at_;
    if (at_ >= text_.size())
      return std::nullopt;
    const char quote = text_[at_];
    if (quote == '"' || quote == '\'') {
      for (++at_;; ++at_) {
        if (at_ >= text_.size())
          return std::nullopt;
        if (text_[at_] == quote) {
          ++at_;
          return attribute;
        }
        attribute.value.push_back(LowerAsciiLetter(text_[at_]));
      }
    }
    if (quote == '>')
      return attribute;
    for (;; ++at_) {
      if (at_ >= text_.size())
        return std::nullopt;
      // A '/' does not end an unquoted value: `charset=utf-8/>` gives "utf-8/".
      if (IsSpace(text_[at_]) || text_[at_] == '>')
        return attribute;
      attribute.value.push_back(LowerAsciiLetter(text_[at_]));
    }
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

// The encoding that the attributes of a <meta> from `at` declare, or
// nothing; `at` is left after them.
std::optional<std::string_view> EncodingOfMeta(std::string_view text, std::size_t& at) {
  AttributeReader reader(text, at);
  std::vector<std::string> names;
  bool gotPragma = false;
  enum class NeedPragma { kUnknown, kYes, kNo } needPragma = NeedPragma::kUnknown;
  std::optional<std::string_view> charset;
  while (std::optional<Attribute> attribute = reader.Next()) {
    // The first of repeated attributes wins, whatever its value was.
    if (std::find(names.begin(), names.end(), attribute->name) != names.end())
      continue;
    names.push_back(attribute->name);
    if (attribute->name == "http-equiv") {
      gotPragma = gotPragma || attribute->value == "content-type";
    } else if (attribute->name == "content") {
      // A known `charset` outranks `content` in either order: found first, it keeps this from
      // running; found later, it overwrites what `content` gave.
      if (!charset) {
        if (std::optional<std::string_view> found = EncodingOfContentType(attribute->value)) {
          charset = found;
          needPragma = NeedPragma::kYes;
        }
      }
    } else if (attribute->name == "charset") {
      charset = EncodingOfLabel(attribute->value);
      needPragma = NeedPragma::kNo;
    }
  }
  at = reader.position();
  // An encoding from `content` counts only beside http-equiv=content-type, which may come before
  // or after it, hence the check once the attributes are all read. `<meta name=x
  // content="charset=utf-8">` declares nothing.
  if (needPragma == NeedPragma::kUnknown || (needPragma == NeedPragma::kYes && !gotPragma) ||
      !charset) {
    return std::nullopt;
  }
  // The tag was just read as single ASCII bytes, which UTF-16 text would not allow, so the claim
  // cannot be true.
  if (*charset == "utf-16be" || *charset == "utf-16le")
    return "utf-8";
  if (*charset == "x-user-defined")
    return "windows-1252";
  return charset;
}

}  // namespace

std::optional<std::string_view> EncodingOfContentType(std::string_view content) {
  for (std::size_t at = 0;;) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = at; i + 7 <= content.size(); ++i) {
      if (StartsWithFolding(content, i, "charset")) {
        found = i;
        break;
      }
    }
    if (found == std::string_view::npos)
      return std::nullopt;
    at = found + 7;
    while (at < content.size() && IsSpace(content[at]))
      ++at;
    // A "charset" without '=' is passed over and the search resumes behind it: "charset
    // charset=utf-8" matches at 0, then at 8.
    if (at >= content.size() || content[at] != '=')
      continue;
    ++at;
    while (at < content.size() && IsSpace(content[at]))
      ++at;
    if (at >= content.size())
      return std::nullopt;
    const char quote = content[at];
    if (quote == '"' || quote == '\'') {
      const std::size_t end = content.find(quote, at + 1);
      if (end == std::string_view::npos)
        return std::nullopt;
      return EncodingOfLabel(content.substr(at + 1, end - at - 1));
    }
    // In "text/html; charset=utf-8" the word is found at 11 and the '=' at 18; the label runs from
    // 19 up to 24, the end.
    std::size_t end = at;
    while (end < content.size() && !IsSpace(content[end]) && content[end] != ';')
      ++end;
    return EncodingOfLabel(content.substr(at, end - at));
  }
}

std::optional<std::string_view> DeclaredEncoding(std::string_view page) {
  const std::string_view text = page.substr(0, kEncodingPrescanBytes);
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '<') {
      const std::size_t next = text.find('<', at);
      if (next == std::string_view::npos)
        break;
      at = next;
      continue;
    }
    if (text.substr(at, 4) == "<!--") {
      // The "-->" may share its dashes with the "<!--".
      const std::size_t end = text.find("-->", at + 2);
      if (end == std::string_view::npos)
        break;
      at = end + 3;
    } else if (StartsWithFolding(text, at, "<meta") && at + 5 < text.size() &&
               (IsSpace(text[at + 5]) || text[at + 5] == '/')) {
      // Past "<meta" and the one byte after it. EncodingOfMeta moves `at` on even when it finds
      // nothing.
      at += 6;
      if (std::optional<std::string_view> encoding = EncodingOfMeta(text, at))
        return encoding;
    } else if (at + 1 < text.size() &&
               (IsLetter(text[at + 1]) ||
                (text[at + 1] == '/' && at + 2 < text.size() && IsLetter(text[at + 2])))) {
      // Another tag: its name, then its attributes, so that a '>' in a
      // quoted value ends nothing.
      at += text[at + 1] == '/' ? 2 : 1;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != '>')
        ++at;
      AttributeReader reader(text, at);
      while (reader.Next()) {
      }
      at = reader.position();
    } else if (text.substr(at, 2) == "<!" || text.substr(at, 2) == "</" ||
               text.substr(at, 2) == "<?") {
      // Quotes mean nothing here: the first '>' ends it.
      const std::size_t end = text.find('>', at);
      if (end == std::string_view::npos)
        break;
      at = end + 1;
    } else {
      // A '<' that opens nothing, as in "a < b", must be stepped over, or the loop would stay on
      // it.
      ++at;
    }
  }
  return std::nullopt;
}

}  // namespace zarvinek::web
