/*
 * Turns the start tags and comments of a page into a flat list of links. OnStartTag looks up the
 * role of each attribute and passes the values that are links to Add, which copies them into one
 * arena and notes offset, place and flags. Comments switch a state that marks the links of later
 * tags, so calls must come in document order. That state, the links and the base build up from
 * call to call, so Clear must come between two pages.
 */
#include "engine/web/page_links.h"

#include <algorithm>
#include <optional>

#include "engine/web/link_attributes.h"
#include "engine/web/meta_refresh.h"
#include "engine/web/srcset.h"

namespace zarvinek::web {
namespace {

// The first http-equiv settles the answer, even when it is no refresh.
bool IsRefresh(const StartTag& tag) {
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name == "http-equiv")
      return IsRefreshPragma(attribute.value);
  }
  return false;
}

// `<meta property="og:url" content="URL">`: the page's own address, as
// the pages that share it show it.
bool IsOpenGraphUrl(const StartTag& tag) {
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name == "property")
      return attribute.value == "og:url";
  }
  return false;
}

// The attribute by which an element asks that its links be left alone.
bool AsksToBeIgnored(const StartTag& tag) {
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name == "data-zarvinek-ignore")
      return true;
  }
  return false;
}

// A browser reads an SVG element's xlink:href only when it has no href.
bool HasHref(const StartTag& tag) {
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name == "href")
      return true;
  }
  return false;
}

// Returns a view into `text`; a comment of blanks alone comes out empty and matches neither
// marker.
std::string_view TrimmedComment(std::string_view text) {
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace

// Starts do not nest: one end closes however many came before it, and a start without an end holds
// until Clear.
void PageLinks::OnComment(std::string_view text) {
  std::string_view words = TrimmedComment(text);
  if (words == "zarvinek-ignore-start")
    ignoring_ = true;
  else if (words == "zarvinek-ignore-end")
    ignoring_ = false;
}

void PageLinks::Clear() {
  arena_.clear();
  links_.clear();
  names_.clear();
  lastNames_ = 0;
  hasBase_ = false;
  ignoring_ = false;
  // PlaceOf knows a document by its address alone, so another page in the same buffer would pass
  // for this one if the counter kept it.
  columns_.Reset({});
}

// Links hold offsets into the arena, so they stay right when it moves here; views that Value gave
// out earlier do not.
void PageLinks::ShrinkToFit() {
  arena_.shrink_to_fit();
  links_.shrink_to_fit();
  candidates_ = {};
}

// Counts capacity, not size, since unused room is held too.
std::size_t PageLinks::MemoryUse() const {
  std::size_t names = names_.capacity() * sizeof(Names);
  for (const Names& pair : names_)
    names += pair.element.capacity() + pair.attribute.capacity();
  return sizeof(PageLinks) + arena_.capacity() + links_.capacity() * sizeof(Link) + names +
         baseHref_.capacity() + candidates_.capacity() * sizeof(std::string_view);
}

void PageLinks::OnStartTag(const StartTag& tag) {
  // Comes before the ignore test, so an ignored element still gives its anchors.
  if (anchors_ != nullptr)
    anchors_->Add(tag);
  // Ignored links are recorded all the same, with a flag that readers of the list must heed.
  const bool ignored = ignoring_ || AsksToBeIgnored(tag);
  for (const TagAttribute& attribute : tag.attributes) {
    switch (RoleOfAttribute(tag.name, attribute.name, tag.space)) {
      case AttributeRole::kNone:
        break;
      case AttributeRole::kLink:
        if (attribute.name == "xlink:href" && HasHref(tag))
          break;
        Add(tag.name, attribute.name, attribute.value, PlaceOf(tag, attribute), false, ignored);
        break;
      case AttributeRole::kFollowedLink:
        if (attribute.name == "xlink:href" && HasHref(tag))
          break;
        Add(tag.name, attribute.name, attribute.value, PlaceOf(tag, attribute), true, ignored);
        break;
      case AttributeRole::kSrcset: {
        SplitSrcset(attribute.value, candidates_);
        // Each candidate is placed at the whole value: the decoded value
        // does not tell where in the text as written each one lies.
        const Place place = candidates_.empty() ? Place{} : PlaceOf(tag, attribute);
        for (std::string_view url : candidates_)
          Add(tag.name, attribute.name, url, place, false, ignored);
        break;
      }
      case AttributeRole::kBase:
        // A base that is too long leaves hasBase_ false, so a later one can still be taken.
        if (!hasBase_ && attribute.value.size() <= kLongestLink) {
          hasBase_ = true;
          baseHref_.assign(attribute.value);
        }
        break;
      case AttributeRole::kRefresh:
        // A tag that is a refresh is never tried as og:url, even when no URL is found in it.
        if (IsRefresh(tag)) {
          if (std::optional<std::string_view> url = RefreshUrl(attribute.value))
            Add(tag.name, attribute.name, *url, PlaceOf(tag, attribute), false, ignored);
        } else if (IsOpenGraphUrl(tag)) {
          Add(tag.name, attribute.name, attribute.value, PlaceOf(tag, attribute), false, ignored);
        }
        break;
    }
  }
}

std::uint32_t PageLinks::NamesOf(std::string_view element, std::string_view attribute) {
  // Links come in runs of one kind (a list of a href): the last pair first.
  auto same = [&](std::uint32_t index) {
    return names_[index].element == element && names_[index].attribute == attribute;
  };
  // After Clear, lastNames_ is 0 and names_ is empty, hence the bounds test.
  if (lastNames_ < names_.size() && same(lastNames_))
    return lastNames_;
  for (std::uint32_t index = 0; index < names_.size(); ++index) {
    if (same(index))
      return lastNames_ = index;
  }
  names_.push_back({std::string(element), std::string(attribute)});
  return lastNames_ = std::uint32_t(names_.size() - 1);
}

PageLinks::Place PageLinks::PlaceOf(const StartTag& tag, const TagAttribute& attribute) {
  if (!placeColumns_ || tag.document.empty())
    return {attribute.line, 0, 0};  // not asked for, or a tag made by hand, of no document
  if (columns_.document() != tag.document.data())
    columns_.Reset(tag.document);
  Place place{attribute.line, columns_.ColumnAt(attribute.valueBegin), 0};
  std::string_view written =
      tag.document.substr(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
  unsigned char bytes = 0;  // a value of ASCII alone, the most common, ends a byte a column on
  for (char c : written)
    bytes |= static_cast<unsigned char>(c);
  // Here each byte is one column: 12 bytes from column 9 end at column 21, with no second count. A
  // value with a line break takes neither branch and keeps endColumn 0.
  if (bytes < 0x80 && written.find('\n') == std::string_view::npos &&
      written.find('\r') == std::string_view::npos) {
    // Summed in 64 bits and capped, so that a huge value cannot wrap round to a small column.
    place.endColumn = static_cast<WebColumn>(
        std::min<std::uint64_t>(std::uint64_t(place.column) + written.size(), WebColumn(-1)));
  } else if (written.find_first_of("\r\n") == std::string_view::npos) {
    place.endColumn = columns_.ColumnAt(attribute.valueEnd);
  }
  return place;
}

void PageLinks::Add(std::string_view element, std::string_view attribute, std::string_view value,
                    const Place& place, bool followed, bool ignored) {
  Link link;
  link.names = NamesOf(element, attribute);
  // A value of exactly 2,097,152 bytes is kept whole; one byte more and only 1,024 remain.
  link.tooLong = value.size() > kLongestLink;
  if (link.tooLong)
    value = value.substr(0, kKeptOfTooLong);
  // The offset is read before the append: with 100 bytes in the arena, a value of 20 gets offset
  // 100 and the next one 120.
  link.value = arena_.size();
  link.valueSize = value.size();
  arena_ += value;
  link.line = place.line;
  link.column = place.column;
  link.endColumn = place.endColumn;
  link.followed = followed;
  link.ignored = ignored;
  links_.push_back(link);
}

}  // namespace zarvinek::web
