#include "engine/web/page_anchors.h"

#include <bit>
#include <functional>

#include "engine/edit_distance.h"
#include "engine/web/html_tokenizer.h"
#include "engine/web/link_target.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

// Whether two names are the same but for their digits: "index-19" and
// "index-1" are different numbered places, not a misspelling of one.
bool DifferOnlyInDigits(std::string_view a, std::string_view b) {
  auto next = [](std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at;
  };
  std::size_t i = next(a, 0), j = next(b, 0);
  while (i < a.size() && j < b.size() && a[i] == b[j]) {
    i = next(a, i + 1);
    j = next(b, j + 1);
  }
  return i == a.size() && j == b.size();
}

bool IsTop(std::string_view name) {
  return EqualFoldingAscii(name, "top");
}

// What of a fragment names a place: a browser takes everything from the
// first ":~:" on (`#intro:~:text=hello`, `#:~:text=hello`) as directives for
// itself, such as the text to scroll to, and leaves it out of the fragment.
std::string_view WithoutDirectives(std::string_view fragment) {
  return fragment.substr(0, fragment.find(":~:"));
}

std::uint32_t HashOf(std::string_view name) {
  std::uint64_t hash = std::hash<std::string_view>()(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

class AnchorCollector final : public StartTagSink {
 public:
  explicit AnchorCollector(PageAnchors& anchors) : anchors_(anchors) {}
  void OnStartTag(const StartTag& tag) override { anchors_.Add(tag); }

 private:
  PageAnchors& anchors_;
};

}  // namespace

PageAnchors PageAnchors::Of(std::string_view page) {
  PageAnchors anchors;
  AnchorCollector collector(anchors);
  TokenizeHtml(page, collector);
  return anchors;
}

void PageAnchors::Add(const StartTag& tag) {
  bool anchor = tag.name == "a" && tag.space == ElementNamespace::kHtml;
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name != "id" && (!anchor || attribute.name != "name"))
      continue;
    // The empty name is always there; names beyond 4 GiB in all are no
    // anchors of any page a link checker reads.
    std::string_view name = attribute.value;
    if (name.empty() || name.size() > UINT32_MAX || names_.size() > UINT32_MAX - name.size())
      continue;
    if (4 * (count_ + 1) > 3 * table_.size())
      Grow();
    std::uint32_t hash = HashOf(name);
    Slot& slot = table_[Find(name, hash)];
    if (slot.size != 0)
      continue;  // a repeated id, or an id that is also a name
    slot = {hash, static_cast<std::uint32_t>(names_.size()),
            static_cast<std::uint32_t>(name.size())};
    names_ += name;
    ++count_;
  }
}

std::size_t PageAnchors::Find(std::string_view name, std::uint32_t hash) const {
  std::size_t mask = table_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = table_[at];
    if (slot.size == 0 ||
        (slot.hash == hash && std::string_view(names_.data() + slot.offset, slot.size) == name)) {
      return at;
    }
  }
}

void PageAnchors::Grow() {
  std::vector<Slot> old = std::move(table_);
  table_.assign(old.empty() ? 16 : 2 * old.size(), Slot());
  std::size_t mask = table_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.size == 0)
      continue;
    std::size_t at = slot.hash & mask;
    while (table_[at].size != 0)
      at = (at + 1) & mask;
    table_[at] = slot;
  }
}

bool PageAnchors::Contains(std::string_view name) const {
  if (count_ == 0)
    return false;
  return table_[Find(name, HashOf(name))].size != 0;
}

bool PageAnchors::Holds(std::string_view fragment) const {
  fragment = WithoutDirectives(fragment);
  if (fragment.find('%') == std::string_view::npos)
    return fragment.empty() || IsTop(fragment) || Contains(fragment);
  std::string name;
  AppendPercentDecoded(name, fragment);
  return name.empty() || IsTop(name) || Contains(name);
}

std::string PageAnchors::Nearest(std::string_view fragment) const {
  std::string wanted;
  AppendPercentDecoded(wanted, WithoutDirectives(fragment));
  std::size_t limit = SuggestionLimit(wanted.size());
  std::string_view nearest;
  std::size_t nearestDistance = limit + 1;
  for (const Slot& slot : table_) {
    if (slot.size == 0)
      continue;
    std::string_view name(names_.data() + slot.offset, slot.size);
    std::optional<std::size_t> distance = EditDistanceWithin(wanted, name, limit);
    if (!distance || *distance == 0 || DifferOnlyInDigits(wanted, name))
      continue;
    if (*distance < nearestDistance || (*distance == nearestDistance && name < nearest)) {
      nearest = name;
      nearestDistance = *distance;
    }
  }
  return std::string(nearest);
}

}  // namespace zarvinek::web
