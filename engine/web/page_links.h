// The links of one web page, gathered as its tokenizer reads it, with its
// first `<base href>`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/html_tokenizer.h"
#include "engine/web/page_anchors.h"
#include "engine/web/text_columns.h"

namespace zarvinek::web {

/// Gathers the links of one page (LinkAttributes' roles: links, followed
/// links, srcset candidates, meta refresh URLs) and its first base href.
/// The texts are kept in the object (the tokenizer's views hold only for
/// one tag). A run may hold many of these at once (pages read ahead of
/// their turn), so a link costs 40 bytes beside its value. Movable.
class PageLinks final : public StartTagSink {
 public:
  /// One link; its texts are asked of the PageLinks that holds it.
  struct Link {
    std::size_t value = 0;  // into the arena
    std::size_t valueSize = 0;
    WebLine line = 0;
    // Where the value as written begins on `line`, and the column just
    // after its end; `endColumn` is 0 for a value that goes on past its
    // line. As ColumnCounter counts them.
    WebColumn column = 0;
    WebColumn endColumn = 0;
    std::uint32_t names = 0;  // the element and attribute, into `names_`
    bool followed = false;    // a, area, frame or iframe: leads on to a page
    bool tooLong = false;     // over kLongestLink: only its start is kept
    bool ignored = false;     // the page asks that it be left alone
  };

  /// The longest link value that is kept and resolved: browsers refuse a
  /// longer URL (Chromium's limit), and keeping one would cost its size
  /// several times over (the value, its target, its result line). Of a
  /// longer one only the first kKeptOfTooLong bytes are kept, to show; a
  /// base href over it is ignored, as a browser ignores one it cannot
  /// parse.
  static constexpr std::size_t kLongestLink = std::size_t{2} << 20;
  static constexpr std::size_t kKeptOfTooLong = 1024;

  void Clear();

  /// While on, each link gets its columns; off (the default), they stay 0,
  /// and the count they cost is spared.
  void PlaceColumns(bool on) { placeColumns_ = on; }

  /// While set, the anchors of each start tag are added to `anchors`.
  void CollectAnchors(PageAnchors* anchors) { anchors_ = anchors; }

  /// Gives back the room that growing left over: for a page that is kept.
  void ShrinkToFit();

  /// About how many bytes the links of the page take.
  std::size_t MemoryUse() const;

  void OnStartTag(const StartTag& tag) override;
  /// `<!-- zarvinek-ignore-start -->` and `<!-- zarvinek-ignore-end -->`
  /// (spaces around the words as one likes) mark the links between them as
  /// ignored, as `data-zarvinek-ignore` marks those of its element.
  void OnComment(std::string_view text) override;

  std::string_view Element(const Link& link) const { return names_[link.names].element; }
  std::string_view Attribute(const Link& link) const { return names_[link.names].attribute; }
  /// As written, character references decoded; of a link that is too
  /// long, its first kKeptOfTooLong bytes.
  std::string_view Value(const Link& link) const {
    return std::string_view(arena_).substr(link.value, link.valueSize);
  }
  const std::vector<Link>& links() const { return links_; }
  const std::string* baseHref() const { return hasBase_ ? &baseHref_ : nullptr; }

 private:
  // The element and attribute of some links: a page has a handful of
  // distinct pairs (a href, img src, link href), kept once each.
  struct Names {
    std::string element;
    std::string attribute;
  };

  struct Place {
    WebLine line;
    WebColumn column;
    WebColumn endColumn;
  };

  std::uint32_t NamesOf(std::string_view element, std::string_view attribute);
  Place PlaceOf(const StartTag& tag, const TagAttribute& attribute);
  void Add(std::string_view element, std::string_view attribute, std::string_view value,
           const Place& place, bool followed, bool ignored);

  std::string arena_;
  std::vector<Link> links_;
  std::vector<Names> names_;
  std::uint32_t lastNames_ = 0;
  std::vector<std::string_view> candidates_;
  std::string baseHref_;
  bool hasBase_ = false;
  bool ignoring_ = false;  // between the comments that ask for it
  PageAnchors* anchors_ = nullptr;
  ColumnCounter columns_;  // over the document being tokenized
  bool placeColumns_ = false;
};

}  // namespace zarvinek::web
