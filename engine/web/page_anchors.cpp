#include "engine/web/page_anchors.h"

#include <bit>
#include <functional>

#include "engine/web/html_tokenizer.h"
#include "engine/web/link_target.h"

namespace zarvinek::web {
namespace {

bool IsTop(std::string_view name) {
  return name.size() == 3 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'o' &&
         (name[2] | 0x20) == 'p';
}

std::uint64_t HashOf(std::string_view name) {
  return std::hash<std::string_view>()(name);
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
  bool anchor = tag.name == "a";
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name != "id" && (!anchor || attribute.name != "name"))
      continue;
    // The empty name is always there; names beyond 4 GiB in all are no
    // anchors of any page a link checker reads.
    std::string_view name = attribute.value;
    if (name.empty() || name.size() > UINT32_MAX || names_.size() > UINT32_MAX - name.size())
      continue;
    {
      added_.push_back({HashOf(name), static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size())});
      names_ += name;
      built_ = false;
    }
  }
}

void PageAnchors::BuildTable() const {
  table_.assign(std::bit_ceil(2 * added_.size() + 1), Slot());
  std::size_t mask = table_.size() - 1;
  distinct_ = 0;
  for (const Slot& slot : added_) {
    std::string_view name(names_.data() + slot.offset, slot.size);
    for (std::size_t at = slot.hash & mask;; at = (at + 1) & mask) {
      Slot& place = table_[at];
      if (place.size == 0) {
        place = slot;
        ++distinct_;
        break;
      }
      if (place.hash == slot.hash &&
          std::string_view(names_.data() + place.offset, place.size) == name) {
        break;  // a repeated id
      }
    }
  }
  built_ = true;
}

bool PageAnchors::Contains(std::string_view name) const {
  if (!built_)
    BuildTable();
  if (table_.empty())
    return false;
  std::uint64_t hash = HashOf(name);
  std::size_t mask = table_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& place = table_[at];
    if (place.size == 0)
      return false;
    if (place.hash == hash && std::string_view(names_.data() + place.offset, place.size) == name)
      return true;
  }
}

bool PageAnchors::Holds(std::string_view fragment) const {
  if (fragment.find('%') == std::string_view::npos)
    return fragment.empty() || IsTop(fragment) || Contains(fragment);
  std::string name;
  AppendPercentDecoded(name, fragment);
  return name.empty() || IsTop(name) || Contains(name);
}

std::size_t PageAnchors::size() const {
  if (!built_)
    BuildTable();
  return distinct_;
}

}  // namespace zarvinek::web
