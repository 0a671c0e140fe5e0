// The places of an HTML page that a link's fragment can name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {

/// The id of every element and the name of every `a` element of one page,
/// as a browser's tokenizer reads them. Copyable.
class PageAnchors final {
 public:
  /// Reads `page`, a whole HTML document (or its beginning).
  static PageAnchors Of(std::string_view page);

  /// Adds the anchors of one start tag: for a page that is tokenized for
  /// its links anyway, so that it is not read a second time.
  void Add(const StartTag& tag);

  /// Whether the fragment of a link (what follows the '#', as written)
  /// names a place of the page, once percent-decoded: an id, an `a`'s
  /// name, or one of the fragments that every page has, the empty one and
  /// "top" in any case.
  bool Holds(std::string_view fragment) const;

  /// How many distinct ids and names the page has.
  std::size_t size() const { return names_.size(); }

 private:
  std::unordered_set<std::string> names_;
};

}  // namespace zarvinek::web
