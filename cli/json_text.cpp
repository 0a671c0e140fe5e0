/*
 * Turns raw bytes into JSON strings and paths into URI references, and assembles whole JSON texts
 * in a buffer. Each value, key or opening bracket first goes through Separate, which consults the
 * flag left by Key and the stack of open containers to decide on a comma and line break. Opening
 * pushes onto that stack and closing pops from it, so calls must nest properly and a key must be
 * followed directly by its value.
 */
#include "cli/json_text.h"

#include "cli/terminal_text.h"
#include "engine/web/url_passwords.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += kHexLower[(code >> shift) & 0xFu];
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  std::string masked;
  // When something is masked, the view points into `masked`, which therefore has to live as long
  // as the loop.
  if (web::MaskUrlPasswords(bytes, masked))
    bytes = masked;
  out += '"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      if (std::size_t length = Utf8SequenceLength(bytes, i); length != 0) {
        // The characters that would drive or reorder a terminal showing
        // the report are escaped, as the control bytes are.
        if (const char32_t character = Utf8SequenceCharacter(bytes.substr(i, length));
            IsEscapedCharacter(character))
          AppendUnicodeEscape(out, character);
        else
          out.append(bytes.substr(i, length));
        i += length;
      } else {
        AppendUnicodeEscape(out, 0xDC00u + c);
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20)
          AppendUnicodeEscape(out, c);
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

std::string PathToUri(std::string_view path) {
  std::string uri = !path.empty() && path.front() == '/' ? "file://" : "";
  for (char byte : path) {
    auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c) || c == '/') {
      uri += byte;
    } else {
      uri += '%';
      uri += kHexUpper[c >> 4];
      uri += kHexUpper[c & 0xFu];
    }
  }
  return uri;
}

void JsonWriter::WriteTo(std::ostream& out) {
  out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  // The container stack stays, so the next piece still gets its comma and indentation.
  text_.clear();
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  Separate();
  AppendJsonString(text_, key);
  text_ += indented_ ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view bytes) {
  Separate();
  AppendJsonString(text_, bytes);
  return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t number) {
  Separate();
  text_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  text_ += bracket;
  empty_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  // Popping before NewLine puts the bracket at the outer container's indentation; an empty
  // container closes on the same line, as "[]".
  bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (!wasEmpty)
    NewLine();
  text_ += bracket;
  return *this;
}

void JsonWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty())
    return;
  if (!empty_.back())
    text_ += ',';
  empty_.back() = false;
  NewLine();
}

void JsonWriter::NewLine() {
  if (!indented_)
    return;
  text_ += '\n';
  text_.append(2 * empty_.size(), ' ');
}

}  // namespace zarvinek
