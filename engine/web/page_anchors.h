// The places of an HTML page that a link's fragment can name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {

/// The id of every element and the name of every `a` element of one page,
/// as a browser's tokenizer reads them. Copyable. Not safe to share between
/// threads while it is still being filled (the first `Holds` after an
/// `Add` builds its index).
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
  std::size_t size() const;

 private:
  // A run looks up a fragment for most of the links of a documentation
  // site, each in another page: the names are packed into one text, and a
  // table of open addressing over them costs about one cache miss a look.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // 0: empty (the empty name is never stored)
  };

  bool Contains(std::string_view name) const;
  void BuildTable() const;

  std::string names_;                // every name added, one after another
  std::vector<Slot> added_;          // in the order added, repeats included
  mutable std::vector<Slot> table_;  // a power of two long; empty until built
  mutable std::size_t distinct_ = 0;
  mutable bool built_ = true;
};

}  // namespace zarvinek::web
