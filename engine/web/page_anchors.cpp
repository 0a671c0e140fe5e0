#include "engine/web/page_anchors.h"

#include "engine/web/html_tokenizer.h"
#include "engine/web/link_target.h"

namespace zarvinek::web {
namespace {

bool IsTop(std::string_view name) {
  return name.size() == 3 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'o' &&
         (name[2] | 0x20) == 'p';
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
    if (attribute.name == "id" || (anchor && attribute.name == "name"))
      names_.emplace(attribute.value);
  }
}

bool PageAnchors::Holds(std::string_view fragment) const {
  std::string name;
  AppendPercentDecoded(name, fragment);
  return name.empty() || IsTop(name) || names_.count(name) != 0;
}

}  // namespace zarvinek::web
