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
  /// "top" in any case. From the first ":~:" on, the fragment is
  /// directives to the browser (`#:~:text=hello`) and names nothing.
  bool Holds(std::string_view fragment) const;

  /// The id or name nearest to `fragment` (which the page does not hold)
  /// by edit distance, within SuggestionLimit of its length; the smallest
  /// in byte order among the nearest; empty when none is that near.
  std::string Nearest(std::string_view fragment) const;

  /// How many distinct ids and names the page has.
  std::size_t size() const { return count_; }

  /// About how many bytes the anchors take.
  std::size_t MemoryUse() const { return names_.capacity() + table_.capacity() * sizeof(Slot); }

 private:
  // A run keeps the anchors of every page it reads and looks up a fragment
  // for most links of a documentation site, each in another page: the
  // names are packed into one text, and a table of open addressing over
  // them (12 bytes a slot, at most three quarters full) costs about one
  // cache miss a look.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // 0: empty (the empty name is never stored)
  };

  bool Contains(std::string_view name) const;
  // The slot of `name` (hash `hash`), or the empty one where it would go.
  std::size_t Find(std::string_view name, std::uint32_t hash) const;
  void Grow();

  std::string names_;        // every distinct name, one after another
  std::vector<Slot> table_;  // a power of two long, or empty
  std::size_t count_ = 0;
};

}  // namespace zarvinek::web
