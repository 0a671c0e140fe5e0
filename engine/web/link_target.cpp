#include "engine/web/link_target.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/web/http_url.h"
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
  // With `decode`, the names that are left once every '.' and '..' has
  // been walked are percent-decoded, and false is returned, `path` left
  // unfinished, when one decodes to hold '/' or NUL: a name that a later
  // '..' removes ("x%2Fy/../a.html") is never decoded, as a server
  // decodes only the path that resolution leaves.
  bool Segments(std::string_view segments, bool decode) {
    std::string& path = *out;
    std::size_t undecodedFrom = path.size();
    while (true) {
      std::size_t slash = segments.find('/');
      bool last = slash == std::string_view::npos;
      std::string_view segment = last ? segments : segments.substr(0, slash);
      if (IsDoubleDot(segment, decode)) {
        Up();
        undecodedFrom = std::min(undecodedFrom, path.size());
      } else if (!IsSingleDot(segment, decode)) {
        if (!decode && segment.empty()) {
          // A file-system path: "a//b" is "a/b".
          segments.remove_prefix(last ? segments.size() : slash + 1);
          if (last)
            return true;
          continue;
        }
        if (segment.empty() && path.empty()) {
          // An empty name right at the working directory ("./" + "/x"):
          // "./" holds its place, so that the path does not become one
          // from the disk's '/' and a later '..' still has a name to
          // remove. FinishLocalPath drops it.
          if (!last)
            path += "./";
        } else {
          path += segment;
          if (!last)
            path += '/';
        }
      }
      if (last)
        return !decode || DecodeFrom(undecodedFrom);
      segments.remove_prefix(slash + 1);
    }
  }

  // Percent-decodes the names of the path from byte `start` on, in place
  // (decoding only shortens); false when one would hold '/' or NUL, which
  // no name of a file can.
  bool DecodeFrom(std::size_t start) {
    std::string& path = *out;
    std::size_t percent = path.find('%', start);
    if (percent == std::string::npos)
      return true;
    std::size_t write = percent;
    for (std::size_t read = percent; read < path.size(); ++read) {
      int high = (path[read] == '%' && read + 2 < path.size()) ? HexValue(path[read + 1]) : -1;
      int low = high >= 0 ? HexValue(path[read + 2]) : -1;
      if (low < 0) {
        path[write++] = path[read];
        continue;
      }
      char byte = static_cast<char>(high * 16 + low);
      if (byte == '/' || byte == '\0')
        return false;
      path[write++] = byte;
      read += 2;
    }
    path.resize(write);
    return true;
  }
};

// Drops the "./" that stands for an empty name at the working directory,
// and the empty names after it: ".//x" is the file x of the working
// directory.
void DropWorkingDirectoryPlaceholder(std::string& path) {
  if (!path.starts_with("./"))
    return;
  std::size_t names = 2;
  while (names < path.size() && path[names] == '/')
    ++names;
  path.erase(0, names);
}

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

// Names a relative path that climbs out of the working directory and back
// in without the detour: from /srv/site, "../site/x.html" is "x.html" and
// "../../srv/other/" is "../other/". `workingDirectory` is canonical, so
// that '..' from it is its parent on disk.
void LeaveOutDetour(std::string& path, std::string_view workingDirectory) {
  const std::size_t climbs = LeadingClimbs(path) / 3;
  if (climbs == 0 || workingDirectory.empty())
    return;
  // The last `climbs` names of the working directory, which the climbs left.
  std::string_view left = workingDirectory;
  for (std::size_t i = 0; i < climbs; ++i) {
    std::size_t slash = left.rfind('/');
    if (slash == std::string_view::npos || left.size() <= 1)
      return;  // the climbs go above '/'
    left = left.substr(0, slash);
  }
  std::string_view names = workingDirectory.substr(left.size());  // "/b/c"
  std::size_t at = climbs * 3;
  std::size_t back = 0;
  while (back < climbs) {
    names.remove_prefix(1);
    std::string_view name = names.substr(0, names.find('/'));
    names.remove_prefix(name.size());
    if (path.compare(at, name.size(), name) != 0 || at + name.size() >= path.size() ||
        path[at + name.size()] != '/')
      break;
    at += name.size() + 1;
    ++back;
  }
  if (back == 0)
    return;
  path.erase((climbs - back) * 3, at - (climbs - back) * 3);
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

struct SiteRoot::Identity {
  FileSystem* files = nullptr;
  std::optional<FileIdentity> root;
  std::optional<FileIdentity> diskRoot;  // '/': climbing stops there
  std::mutex mutex;
  std::unordered_map<std::string, std::optional<DotDotFloor>> floors;  // by directory

  std::optional<DotDotFloor> Find(std::string_view directory) const {
    auto identityOf = [&](std::string_view path) {
      return files->IdentityOf(path.empty() ? std::string_view(".") : path);
    };
    const bool absolute = directory.starts_with('/');
    const std::size_t climbs = LeadingClimbs(directory);
    // The shortest spelling of the root along the path, as a server takes
    // a path from its root.
    for (std::size_t end = absolute ? 1 : climbs; end <= directory.size();) {
      if (identityOf(directory.substr(0, end)) == root)
        return DotDotFloor{end, false, std::string::npos};
      std::size_t slash = directory.find('/', end);
      if (slash == std::string_view::npos)
        break;
      end = slash + 1;
    }
    if (absolute)
      return std::nullopt;
    // A root above the directory's climbs: '..' may climb up to it.
    std::string above(directory.substr(0, climbs));
    for (int steps = 1; steps <= 255; ++steps) {
      above += "../";
      std::optional<FileIdentity> identity = identityOf(above);
      if (!identity)
        break;
      if (identity == root)
        return DotDotFloor{climbs, true, above.size()};
      if (identity == diskRoot)
        break;
    }
    return std::nullopt;
  }
};

void SiteRoot::FindByIdentity(FileSystem& files) {
  auto identity = std::make_shared<Identity>();
  identity->files = &files;
  identity->root = files.IdentityOf(prefix_.empty() ? std::string_view(".") : prefix_);
  identity->diskRoot = files.IdentityOf("/");
  if (identity->root)
    identity_ = std::move(identity);
}

std::optional<DotDotFloor> SiteRoot::FloorByIdentity(std::string_view directory) const {
  if (!identity_)
    return std::nullopt;
  std::lock_guard<std::mutex> lock(identity_->mutex);
  auto [it, added] = identity_->floors.try_emplace(std::string(directory));
  if (added)
    it->second = identity_->Find(directory);
  return it->second;
}

void SiteRoot::SetWorkingDirectory(std::string_view canonicalPath) {
  workingDirectory_.assign(canonicalPath);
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
  std::optional<DotDotFloor> byIdentity;
  if (insideRoot) {
    base.floor_ = prefix.size();
  } else if (rootAbove && !absolute && LeadingClimbs(base.text_) <= prefix.size()) {
    base.floor_ = LeadingClimbs(base.text_);
    base.climbs_ = true;
    base.climbLimit_ = prefix.size();
  } else if (root.known() && (byIdentity = root.FloorByIdentity(base.text_))) {
    base.floor_ = byIdentity->floor;
    base.climbs_ = byIdentity->climbs;
    base.climbLimit_ = byIdentity->climbLimit;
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

bool SiteRoot::SetSiteUrl(std::string_view url, std::string& error) {
  std::optional<HttpUrl> parsed = ParseHttpUrl(url);
  if (!parsed) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) wrongly about
    // assigning a short literal at -O3.
    error.clear();
    error += '\'';
    error.append(url).append("' is no http or https URL");
    return false;
  }
  hasSiteUrl_ = true;
  siteScheme_ = std::move(parsed->scheme);
  siteHost_ = std::move(parsed->host);
  sitePort_ = parsed->port;
  sitePath_ = std::move(parsed->path);
  if (!sitePath_.empty() && sitePath_.back().empty())
    sitePath_.pop_back();
  return true;
}

bool SiteRoot::PathBelowSite(std::string_view url, std::string& below) const {
  if (!hasSiteUrl_)
    return false;
  std::optional<HttpUrl> parsed = ParseHttpUrl(url);
  if (!parsed || parsed->scheme != siteScheme_ || parsed->host != siteHost_ ||
      parsed->port != sitePort_ || parsed->path.size() < sitePath_.size() ||
      !std::equal(sitePath_.begin(), sitePath_.end(), parsed->path.begin()))
    return false;
  below.clear();
  for (std::size_t i = sitePath_.size(); i < parsed->path.size(); ++i) {
    if (i > sitePath_.size())
      below += '/';
    below += parsed->path[i];
  }
  return true;
}

void LinkBase::Resolve(std::string_view link, const SiteRoot& root, LinkTarget& target) const {
  ResolveAsWritten(link, root, target);
  if (target.kind != LinkKind::kExternal || !root.hasSiteUrl())
    return;
  std::string below;
  if (!root.PathBelowSite(target.text, below))
    return;
  // A path from the root, as '/' + below would be.
  std::string& path = target.text;
  Walk walk{&path, 1, false};
  if (root.known()) {
    path.assign(root.prefix());
    walk = Walk{&path, root.prefix().size(), false};
  } else {
    path.clear();
    path += '/';
  }
  if (!walk.Segments(below, true)) {
    target.kind = LinkKind::kDecodedSeparator;
    path.assign(link);
    return;
  }
  target.kind = root.known() ? LinkKind::kLocal : LinkKind::kRootRelative;
  if (target.kind == LinkKind::kLocal)
    DropWorkingDirectoryPlaceholder(path);
}

void LinkBase::ResolveAsWritten(std::string_view link, const SiteRoot& root,
                                LinkTarget& target) const {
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
  if (kind == LinkKind::kLocal) {
    DropWorkingDirectoryPlaceholder(path);
    LeaveOutDetour(path, root.workingDirectory());
  }
  target.kind = kind;
}

}  // namespace zarvinek::web
