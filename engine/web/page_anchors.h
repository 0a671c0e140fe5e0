// The places of an HTML page that a link's fragment can name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace zarvinek::web {

/// The id of every element and the name of every `a` element of one page,
/// as a browser's tokenizer reads them. Copyable.
class PageAnchors final {
 public:
  /// Reads `page`, a whole HTML document (or its beginning).
  static PageAnchors Of(std::string_view page);

  /// Whether the fragment of a link (what follows the '#', as written)
  /// names a place of the page, once percent-decoded: an id, an `a`'s
  /// name, or one of the fragments that every page has, the empty one and
  /// "top" in any case.
  bool Holds(std::string_view fragment) const;

 private:
  std::unordered_set<std::string> names_;
};

}  // namespace zarvinek::web
