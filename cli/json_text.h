// The text forms of the machine-readable reports: JSON strings that keep
// every byte, and URI references for paths.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarvinek {

/// Appends `bytes` to `out` as a JSON string, quotes included. Valid UTF-8
/// is kept as it stands; '"', '\' and the control characters are escaped.
/// A byte that is not part of a valid UTF-8 sequence (a path or link in a
/// legacy code page, say) becomes the escape "\udcXX", the lone surrogate
/// U+DC80 + byte, as Python's "surrogateescape" does: no valid UTF-8 can
/// produce that escape, so the bytes are recovered exactly, and the output
/// itself is always valid UTF-8 (the escape is ASCII). Only the password
/// of a URL is not kept: it is written "***" (web::MaskUrlPasswords).
void AppendJsonString(std::string& out, std::string_view bytes);

/// `path` as a URI reference: every byte other than A-Z a-z 0-9 - . _ ~
/// and '/' percent-encoded (%XX, upper-case hex). A relative path gives a
/// relative reference; an absolute one gives a "file://" URI.
std::string PathToUri(std::string_view path);

/// Builds one JSON text: compact on one line, or indented by two spaces.
/// Keys are the program's own ASCII names; strings go through
/// `AppendJsonString`. The caller keeps the nesting right.
class JsonWriter final {
 public:
  explicit JsonWriter(bool indented = false) : indented_(indented) {}

  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  /// The key of the next member of the object being written.
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view bytes);
  JsonWriter& Number(std::int64_t number);
  JsonWriter& Bool(bool value);

  const std::string& text() const { return text_; }
  /// Writes the text so far to `out` and forgets it, for a text written in
  /// pieces as it is made; the nesting goes on where it was.
  void WriteTo(std::ostream& out);

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  // Before a value or key: the comma and line break that separate it.
  void Separate();
  void NewLine();

  bool indented_;
  bool afterKey_ = false;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  std::string text_;
};

}  // namespace zarvinek
