// Fuzzes what a link of web mode leads to: LinkBase::Resolve (with and
// without a <base href> and a root), SplitSrcset and RefreshUrl. The input
// is a flag byte (bit 0: a root directory, bit 1: a <base href>) and then
// the document's path, the root, the base href and the link, separated by
// zero bytes; the link is also read as a srcset and a refresh content.
// Properties checked beyond "no crash":
//   - a local path holds no "." or ".." name, but for a relative path's
//     leading run of "../"; an absolute one holds none at all (unless the
//     document itself is named "." or "..": "?query" and "file:" alone
//     lead to it as it is named);
//   - inside a root, '/' links stay below it;
//   - a path from an unknown root begins with '/';
//   - resolving again into the same target gives the same answer;
//   - every srcset URL is non-empty, without white space or a trailing
//     comma; a refresh URL is a piece of its content.
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/link_target.h"
#include "engine/web/meta_refresh.h"
#include "engine/web/srcset.h"
#include "fuzz/fuzz_check.h"

namespace zarvinek {
namespace {

std::string_view TakePart(std::string_view& rest) {
  std::size_t zero = rest.find('\0');
  std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  return part;
}

// No "." or ".." name after the leading "../" run.
void CheckFolded(const std::string& path) {
  std::string_view rest = path;
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
  } else {
    while (rest.starts_with("../"))
      rest.remove_prefix(3);
  }
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    FUZZ_CHECK(name != "." && name != "..", path);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
}

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  using namespace zarvinek::web;
  if (size == 0)
    return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest = fuzz::AsText(data + 1, size - 1);
  const std::string_view document = TakePart(rest);
  const std::string_view rootText = TakePart(rest);
  const std::string_view baseHref = TakePart(rest);
  const std::string_view link = rest;

  const SiteRoot root = (flags & 1) ? SiteRoot(rootText) : SiteRoot();
  LinkBase base = LinkBase::OfDocument(document, root);
  if (flags & 2)
    base = base.WithBaseHref(baseHref, root);

  LinkTarget target;
  base.Resolve(link, root, target);
  std::string_view trimmed = link;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= 0x20)
    trimmed.remove_prefix(1);
  if (target.kind == LinkKind::kLocal) {
    std::string_view name = document.substr(document.rfind('/') + 1);
    if (name != "." && name != "..")
      CheckFolded(target.text);
    if (root.known() && trimmed.starts_with('/') && !trimmed.starts_with("//") &&
        base.kind() == LinkKind::kLocal) {
      FUZZ_CHECK(target.text.starts_with(root.prefix()), target.text);
    }
  }
  if (target.kind == LinkKind::kRootRelative)
    FUZZ_CHECK(target.text.starts_with('/'), target.text);
  LinkTarget again = target;
  base.Resolve(link, root, again);
  FUZZ_CHECK(again.kind == target.kind && again.text == target.text &&
                 again.hasFragment == target.hasFragment &&
                 (!target.hasFragment || again.fragment == target.fragment),
             target.text);

  std::vector<std::string_view> urls;
  SplitSrcset(link, urls);
  for (std::string_view url : urls) {
    FUZZ_CHECK(!url.empty(), link);
    FUZZ_CHECK(url.find_first_of(" \t\n\f\r") == std::string_view::npos, url);
    FUZZ_CHECK(url.back() != ',', url);
  }
  if (std::optional<std::string_view> url = RefreshUrl(link)) {
    FUZZ_CHECK(url->data() >= link.data() && url->data() + url->size() <= link.data() + link.size(),
               *url);
  }
  return 0;
}
