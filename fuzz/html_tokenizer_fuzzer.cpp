// Fuzzes web mode's HTML tokenizer with document bytes. The input is copied
// into a buffer of exactly its size, so that AddressSanitizer stops any read
// outside it (in the ctest replay too). Properties checked beyond "no
// crash":
//   - the tokenizer reports exactly the start tags, attributes, values and
//     lines of the model in tests/html_tokenizer_model.cpp, which reads the
//     input one character at a time through every state;
//   - the same document with its line breaks preprocessed first (CR LF and
//     CR made LF) gives the same tags;
//   - names hold no ASCII capital and no zero byte, values no zero byte (a
//     CR only from a reference, which the comparison with the preprocessed
//     document shows), no tag repeats an attribute name;
//   - lines grow with the document and never pass the number of its lines.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/html_tokenizer_model.h"

namespace zarvinek::web {
namespace {

bool IsName(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(),
                                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '\0'; });
}

void CheckShape(const std::vector<RecordedTag>& tags, WebLine lines) {
  WebLine previous = 1;
  for (const RecordedTag& tag : tags) {
    FUZZ_CHECK(IsName(tag.name), Describe(tag));
    FUZZ_CHECK(tag.line >= previous && tag.line <= lines, Describe(tag));
    previous = tag.line;
    std::set<std::string> names;
    for (const RecordedAttribute& attribute : tag.attributes) {
      FUZZ_CHECK(IsName(attribute.name), Describe(tag));
      FUZZ_CHECK(names.insert(attribute.name).second, Describe(tag));
      FUZZ_CHECK(attribute.value.find('\0') == std::string::npos, Describe(tag));
      FUZZ_CHECK(attribute.line >= previous && attribute.line <= lines, Describe(tag));
      previous = attribute.line;
    }
  }
}

}  // namespace
}  // namespace zarvinek::web

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek::web;
  const std::unique_ptr<char[]> exact(new char[size]);
  std::copy(data, data + size, exact.get());
  const std::string_view document(exact.get(), size);

  const std::vector<RecordedTag> tags = TokenizeAndRecord(document);
  const std::string preprocessed = PreprocessHtml(document);
  const WebLine lines = 1 + WebLine(std::count(preprocessed.begin(), preprocessed.end(), '\n'));
  CheckShape(tags, lines);

  const std::vector<RecordedTag> model = TokenizeByModel(document);
  for (std::size_t i = 0; i < std::min(tags.size(), model.size()); ++i)
    FUZZ_CHECK(tags[i] == model[i], "tag " + std::to_string(i + 1) + ": " + Describe(tags[i]) +
                                        " read, " + Describe(model[i]) + " in the model");
  FUZZ_CHECK(tags.size() == model.size(), std::to_string(tags.size()) + " tags read, " +
                                              std::to_string(model.size()) + " in the model");

  FUZZ_CHECK(TokenizeAndRecord(preprocessed) == tags, "preprocessing first changed the tags");
  return 0;
}
