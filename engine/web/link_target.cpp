#include "engine/web/link_target.h"

#include <vector>

#include "engine/web/uri_reference.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

// What the URL parser trims from both ends of a URL.
bool IsC0ControlOrSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
// What it removes everywhere inside.
bool IsTabOrNewline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = LowerAsciiLetter(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The length of the scheme at the start of `link` (without the ':'), or 0.
std::size_t SchemeLength(std::string_view link) {
  if (link.empty() || LowerAsciiLetter(link[0]) < 'a' || LowerAsciiLetter(link[0]) > 'z')
    return 0;
  for (std::size_t i = 1; i < link.size(); ++i) {
    char c = LowerAsciiLetter(link[i]);
    if (c == ':')
      return i;
    bool schemeByte =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!schemeByte)
      return 0;
  }
  return 0;
}

// The URL parser's "single-dot" and "double-dot" segments; `decoded` is
// false for the bytes of a file-system path, where "%2e" is a name.
bool IsSingleDot(std::string_view segment, bool decoded) {
  return segment == "." || (decoded && EqualFoldingAscii(segment, "%2e"));
}
bool IsDoubleDot(std::string_view segment, bool decoded) {
  if (segment == "..")
    return true;
  return decoded && (EqualFoldingAscii(segment, ".%2e") || EqualFoldingAscii(segment, "%2e.") ||
                     EqualFoldingAscii(segment, "%2e%2e"));
}

// A directory being walked by the segments of a path: `path` ends with '/'
// or is empty, and '..' removes nothing before `floor` bytes; at the floor
// it adds "../" when `climbs`, as long as the path stays within
// `climbLimit` bytes.
struct Walk {
  std::string* out;
  std::size_t floor;
  bool climbs;
  std::size_t climbLimit = std::string::npos;

  void Up() {
    std::string& path = *out;
    if (path.size() <= floor) {
      if (climbs && path.size() + 3 <= climbLimit) {
        path += "../";
        floor = path.size();
      }
      return;
    }
    std::size_t slash = path.size() >= 2 ? path.rfind('/', path.size() - 2) : std::string::npos;
    std::size_t size = slash == std::string::npos ? 0 : slash + 1;
    path.resize(size < floor ? floor : size);
  }

  // Walks the segments of `segments` (a path without a leading '/').
  // With `decode`, each name is percent-decoded and false is returned,
  // `path` left unfinished, when one decodes to hold '/' or NUL.
  bool Segments(std::string_view segments, bool decode) {
    std::string& path = *out;
    while (true) {
      std::size_t slash = segments.find('/');
      bool last = slash == std::string_view::npos;
      std::string_view segment = last ? segments : segments.substr(0, slash);
      if (IsDoubleDot(segment, decode)) {
        Up();
      } else if (!IsSingleDot(segment, decode)) {
        if (decode) {
          std::size_t start = path.size();
          AppendPercentDecoded(path, segment);
          std::string_view name(path.data() + start, path.size() - start);
          if (name.find('/') != std::string_view::npos ||
              name.find('\0') != std::string_view::npos) {
            return false;
          }
        } else if (segment.empty()) {
          // A file-system path: "a//b" is "a/b".
          segments.remove_prefix(last ? segments.size() : slash + 1);
          if (last)
            return true;
          continue;
        } else {
          path += segment;
        }
        if (!last)
          path += '/';
      }
      if (last)
        return true;
      segments.remove_prefix(slash + 1);
    }
  }
};

// The length of the run of "../" at the start of a folded relative path.
std::size_t LeadingClimbs(std::string_view path) {
  std::size_t length = 0;
  while (path.substr(length).starts_with("../"))
    length += 3;
  return length;
}

// Folds the directory part of the file-system path `path` (up to its last
// '/') into `out`: "." and ".." resolved by the text, nothing decoded.
void FoldDirectory(std::string_view path, std::string& out) {
  std::size_t slash = path.rfind('/');
  std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  bool absolute = !directory.empty() && directory.front() == '/';
  out.clear();
  if (absolute)
    out += '/';
  Walk walk{&out, out.size(), !absolute};
  if (absolute)
    directory.remove_prefix(1);
  walk.Segments(directory, false);
}

// Stores what follows the first '#' of `link` in `target` and returns what
// comes before it.
std::string_view CutFragment(std::string_view link, LinkTarget& target) {
  std::size_t hash = link.find('#');
  target.hasFragment = hash != std::string_view::npos;
  if (!target.hasFragment) {
    target.fragment.clear();
    return link;
  }
  target.fragment.assign(link.substr(hash + 1));
  return link.substr(0, hash);
}

std::string_view LastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

SiteRoot::SiteRoot(std::string_view directory) : known_(true) {
  if (directory.empty())
    return;  // the working directory
  std::string withSlash(directory);
  withSlash += '/';
  FoldDirectory(withSlash, prefix_);
}

void SiteRoot::SetOtherSpelling(std::string_view directory) {
  otherPrefix_.clear();
  hasOtherSpelling_ = true;
  if (directory.empty())
    return;  // the working directory
  std::string withSlash(directory);
  withSlash += '/';
  FoldDirectory(withSlash, otherPrefix_);
}

const std::string& SiteRoot::PrefixFor(bool absolutePath) const {
  bool absolutePrefix = !prefix_.empty() && prefix_.front() == '/';
  return hasOtherSpelling_ && absolutePrefix != absolutePath ? otherPrefix_ : prefix_;
}

std::string RelativeDirectory(std::string_view from, std::string_view to) {
  auto names = [](std::string_view path) {
    std::vector<std::string_view> result;
    while (!path.empty()) {
      std::size_t slash = path.find('/');
      std::string_view name = path.substr(0, slash);
      if (!name.empty())
        result.push_back(name);
      path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return result;
  };
  std::vector<std::string_view> fromNames = names(from);
  std::vector<std::string_view> toNames = names(to);
  std::size_t shared = 0;
  while (shared < fromNames.size() && shared < toNames.size() &&
         fromNames[shared] == toNames[shared]) {
    ++shared;
  }
  std::string path;
  for (std::size_t i = shared; i < fromNames.size(); ++i)
    path += "../";
  for (std::size_t i = shared; i < toNames.size(); ++i) {
    path += toNames[i];
    path += '/';
  }
  return path;
}

bool LinkTarget::NamesDirectory() const {
  return kind == LinkKind::kLocal && (text.empty() || text.back() == '/');
}

void AppendPercentDecoded(std::string& out, std::string_view text) {
  if (text.find('%') == std::string_view::npos) {
    out += text;
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    int high = (text[i] == '%' && i + 2 < text.size()) ? HexValue(text[i + 1]) : -1;
    int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
}

LinkBase LinkBase::OfDocument(std::string_view documentPath, const SiteRoot& root) {
  LinkBase base;
  FoldDirectory(documentPath, base.text_);
  base.name_.assign(LastComponent(documentPath));
  bool absolute = !base.text_.empty() && base.text_.front() == '/';
  const std::string& prefix = root.PrefixFor(absolute);
  bool insideRoot = root.known() && base.text_.starts_with(prefix) &&
                    (!prefix.empty() || !absolute) &&
                    !std::string_view(base.text_).substr(prefix.size()).starts_with("../");
  // A root above the working directory ("../../"): a relative document
  // that climbs less than the root is inside it, and '..' climbs no further.
  bool rootAbove = root.known() && !prefix.empty() && LeadingClimbs(prefix) == prefix.size();
  if (insideRoot) {
    base.floor_ = prefix.size();
  } else if (rootAbove && !absolute && LeadingClimbs(base.text_) <= prefix.size()) {
    base.floor_ = LeadingClimbs(base.text_);
    base.climbs_ = true;
    base.climbLimit_ = prefix.size();
  } else if (absolute) {
    base.floor_ = 1;
  } else {
    base.floor_ = LeadingClimbs(base.text_);
    base.climbs_ = true;
  }
  return base;
}

LinkBase LinkBase::WithBaseHref(std::string_view href, const SiteRoot& root) const {
  LinkTarget target;
  Resolve(href, root, target);
  LinkBase base;
  switch (target.kind) {
    case LinkKind::kSameDocument:
    case LinkKind::kDecodedSeparator:
      break;
    case LinkKind::kExternal:
      base.kind_ = LinkKind::kExternal;
      base.text_ = std::move(target.text);
      return base;
    case LinkKind::kLocal:
      return OfDocument(target.text, root);
    case LinkKind::kRootRelative:
      base.kind_ = LinkKind::kRootRelative;
      FoldDirectory(target.text, base.text_);
      base.name_.assign(LastComponent(target.text));
      base.floor_ = 1;
      return base;
  }
  return *this;
}

void LinkBase::Resolve(std::string_view link, const SiteRoot& root, LinkTarget& target) const {
  while (!link.empty() && IsC0ControlOrSpace(link.front()))
    link.remove_prefix(1);
  while (!link.empty() && IsC0ControlOrSpace(link.back()))
    link.remove_suffix(1);
  // One pass over the bytes finds what the rest would otherwise look for
  // separately: most links hold no tab, line break or backslash.
  bool tabOrNewline = false;
  bool backslashInPath = false;
  bool inPath = true;
  for (char c : link) {
    tabOrNewline |= IsTabOrNewline(c);
    inPath &= c != '?' && c != '#';
    backslashInPath |= inPath && c == '\\';
  }
  // Only the links with tabs or line breaks are copied.
  std::string cleaned;
  if (tabOrNewline) {
    for (char c : link) {
      if (!IsTabOrNewline(c))
        cleaned += c;
    }
    link = cleaned;
  }
  std::string& path = target.text;

  std::size_t scheme = SchemeLength(link);
  bool fileScheme = scheme != 0 && EqualFoldingAscii(link.substr(0, scheme), "file");
  if (scheme != 0 && !fileScheme) {
    target.kind = LinkKind::kExternal;
    path.assign(CutFragment(link, target));
    return;
  }

  // A browser reads '\' as '/' in the path of a file: or web URL. Only the
  // path is changed (in a copy), never the query or fragment.
  std::string slashed;
  if (backslashInPath) {
    std::size_t pathEnd = std::min(link.find_first_of("?#"), link.size());
    slashed.assign(link);
    for (std::size_t i = 0; i < pathEnd; ++i) {
      if (slashed[i] == '\\')
        slashed[i] = '/';
    }
    link = slashed;
  }

  std::string_view reference = CutFragment(fileScheme ? link.substr(scheme + 1) : link, target);
  if (fileScheme && reference.starts_with("//")) {
    std::size_t hostEnd = std::min(reference.find_first_of("/?", 2), reference.size());
    std::string_view host = reference.substr(2, hostEnd - 2);
    if (!host.empty() && !EqualFoldingAscii(host, "localhost")) {
      target.kind = LinkKind::kExternal;
      path.assign(CutFragment(link, target));
      return;
    }
    // file:///dir/name: a path of this disk from its root.
    reference.remove_prefix(hostEnd);
    if (reference.empty() || reference.front() != '/')
      reference = "/";
  } else if (reference.starts_with("//")) {
    // A network path: another host, by the scheme of the base.
    target.kind = LinkKind::kExternal;
    path.assign(kind_ == LinkKind::kExternal ? ResolveUriReference(text_, reference) : reference);
    return;
  } else if (!fileScheme && reference.empty()) {
    target.kind = LinkKind::kSameDocument;
    path.clear();
    return;
  }
  if (kind_ == LinkKind::kExternal && !fileScheme) {
    target.kind = LinkKind::kExternal;
    path.assign(ResolveUriReference(text_, reference));
    return;
  }

  std::string_view segments = reference.substr(0, reference.find('?'));
  LinkKind kind = kind_ == LinkKind::kExternal ? LinkKind::kLocal : kind_;
  Walk walk{&path, floor_, climbs_, climbLimit_};
  if (fileScheme && (segments.starts_with('/') || kind_ != LinkKind::kLocal)) {
    // From the root of this disk; "file:name" too, but for a local base.
    kind = LinkKind::kLocal;
    path.clear();
    path += '/';
    walk = Walk{&path, 1, false};
    if (segments.starts_with('/'))
      segments.remove_prefix(1);
  } else if (segments.starts_with('/')) {
    segments.remove_prefix(1);
    if (root.known()) {
      kind = LinkKind::kLocal;
      path.assign(root.prefix());
      walk = Walk{&path, root.prefix().size(), false};
    } else {
      kind = LinkKind::kRootRelative;
      path.clear();
      path += '/';
      walk = Walk{&path, 1, false};
    }
  } else if (segments.empty()) {
    // "?query" alone: the base's own document, under another query.
    path.assign(text_);
    path += name_;
    target.kind = kind;
    return;
  } else {
    path.assign(text_);
  }
  if (!walk.Segments(segments, true)) {
    target.kind = LinkKind::kDecodedSeparator;
    path.assign(link);
    return;
  }
  target.kind = kind;
}

}  // namespace zarvinek::web
