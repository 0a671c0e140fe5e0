// Pages written in Markdown (CommonMark with GitHub's extensions), read
// for their links and anchors as the page that a code host makes of them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/web/page_anchors.h"
#include "engine/web/page_links.h"

namespace zarvinek::web {

/// Reads the Markdown `text` with cmark-gfm (tables, strikethrough, task
/// lists, and bare URLs made links) and gives `links` what the page made of
/// it holds, in document order: each inline link, image and autolink (a
/// reference's use with the definition's URL) as an `a href` or `img src`,
/// and the start tags of its HTML (blocks and inline) as the HTML tokenizer
/// reads them. With anchors collected (PageLinks::CollectAnchors), each
/// heading adds its id as GitHub makes it (MarkdownHeadingIds), and the HTML
/// its ids and names. Lines are those of `text`.
void ReadMarkdownPage(std::string_view text, PageLinks& links);

/// The ids that GitHub gives headings of these texts, in order: the text
/// lower-cased, every character but letters, digits, marks, '-', '_' and
/// spaces removed, each space made '-'; a repeated id gets "-1", "-2", ...
class MarkdownHeadingIds final {
 public:
  /// The id of the next heading, whose text is `text` (UTF-8).
  std::string Next(std::string_view text);

 private:
  std::unordered_set<std::string> seen_;  // the ids given so far in the page
};

/// The text of a page as the run reads it: Markdown when `path` says so
/// (HasMarkdownExtension), HTML otherwise.
void ReadPage(std::string_view path, std::string_view text, PageLinks& links);

/// The anchors of a page as ReadPage reads it.
PageAnchors AnchorsOfPage(std::string_view path, std::string_view text);

}  // namespace zarvinek::web
