// A second HTML tokenizer, for the tests and the fuzzer: the WHATWG
// tokenizer's states one character at a time, on input preprocessed first,
// without any of the fast tokenizer's searches and shortcuts. Both must
// report the same start tags, attributes and lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {

struct RecordedAttribute {
  std::string name;
  std::string value;
  WebLine line;
  bool operator==(const RecordedAttribute&) const = default;
};

struct RecordedTag {
  std::string name;
  std::vector<RecordedAttribute> attributes;
  bool selfClosing = false;
  WebLine line = 0;
  bool operator==(const RecordedTag&) const = default;
};

/// The start tags of `document` as the model reads them.
std::vector<RecordedTag> TokenizeByModel(std::string_view document);

/// The start tags of `document` as TokenizeHtml reports them.
std::vector<RecordedTag> TokenizeAndRecord(std::string_view document);

/// `raw` as the model reads it: CR LF and a lone CR become LF.
std::string PreprocessHtml(std::string_view raw);

/// One line of text for a tag, for messages.
std::string Describe(const RecordedTag& tag);

}  // namespace zarvinek::web
