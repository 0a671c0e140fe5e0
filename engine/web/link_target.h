// What a link of a web page leads to: another site, the page itself, or a
// file on disk, found as a browser finds it (the URL parser's trimming, RFC
// 3986 reference resolution, percent-decoding of the path).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zarvinek::web {

/// Where '..' stops in the directory of a document: no name before `floor`
/// bytes of its path is removed; at the floor '..' adds "../" when
/// `climbs`, as long as the path stays within `climbLimit` bytes.
struct DotDotFloor {
  std::size_t floor = 0;
  bool climbs = false;
  std::size_t climbLimit = std::string::npos;
};

/// The directory that links beginning with '/' start from. Absent unless
/// the run was given one (or took it from a FILE that is a directory).
class SiteRoot final {
 public:
  SiteRoot() = default;
  /// `directory` as the user gave it; "." and "" are the working directory.
  explicit SiteRoot(std::string_view directory);

  /// Gives the root's path spelled the other way: absolute when the user
  /// gave a relative one, relative to the working directory when an
  /// absolute one. Documents named the other way are then still known to
  /// lie inside the root ("--root-dir $PWD/public public/").
  void SetOtherSpelling(std::string_view directory);

  bool known() const { return known_; }
  /// The root's path ready to have a path inside the root appended: ends
  /// with '/', or is empty for the working directory.
  const std::string& prefix() const { return prefix_; }
  /// The prefix spelled as a document path is (absolute or relative), when
  /// the root has such a spelling; otherwise prefix().
  const std::string& PrefixFor(bool absolutePath) const;

  /// Lets the root be found by the identity of its directory, for the
  /// documents whose path names it neither way (`--root-dir ../site` for
  /// the working directory itself, a symbolic link to it). `files` must
  /// outlive every copy of the root, and answer from any thread when the
  /// copies serve several. Each directory of a document is asked once.
  void FindByIdentity(FileSystem& files);

  /// The floor of '..' in `directory` (folded, ending with '/' or empty),
  /// when the directory lies at or below the root by the identity of the
  /// directories on its path; nullopt when it does not, or the root was
  /// not given FindByIdentity. Thread-safe.
  std::optional<DotDotFloor> FloorByIdentity(std::string_view directory) const;

  /// The canonical path of the working directory, so that a relative path
  /// that climbs out of it and back in ("../site/x.html" from within
  /// site) is named without the detour. Known also when the root is not.
  void SetWorkingDirectory(std::string_view canonicalPath);
  const std::string& workingDirectory() const { return workingDirectory_; }

  /// The address at which the root is published (--site-url): a link to
  /// its origin, at or below its path, leads to the file below the root
  /// that the rest of its path names, and is never fetched. False with
  /// `error` set when `url` is no absolute http or https URL.
  bool SetSiteUrl(std::string_view url, std::string& error);
  bool hasSiteUrl() const { return hasSiteUrl_; }
  /// When `url` (without its fragment) lies at or below the site URL, the
  /// rest of its path below the site's, as the URL holds it (percent-
  /// encoded, without a leading '/'), into `below`.
  bool PathBelowSite(std::string_view url, std::string& below) const;

 private:
  struct Identity;

  bool known_ = false;
  std::string prefix_;
  bool hasOtherSpelling_ = false;
  std::string otherPrefix_;
  std::string workingDirectory_;
  std::shared_ptr<Identity> identity_;
  bool hasSiteUrl_ = false;
  std::string siteScheme_;
  std::string siteHost_;
  std::optional<int> sitePort_;
  std::vector<std::string> sitePath_;  // its segments, without a last empty one
};

/// The path that leads from directory `from` to directory `to`, both
/// absolute and canonical: "../" for each name of `from` below what the two
/// share, then the rest of `to`, ending with '/' (empty when they are the
/// same directory).
std::string RelativeDirectory(std::string_view from, std::string_view to);

enum class LinkKind {
  /// A scheme other than file:, or a network path ('//host/...'): not a
  /// file of this disk. `text` holds the URL without its fragment.
  kExternal,
  /// Empty, or a fragment alone: the page itself.
  kSameDocument,
  /// A file or directory on disk: `text` is its path, percent-decoded.
  kLocal,
  /// A path from the site's root ('/...') and no root is known. `text`
  /// holds the path from the root, percent-decoded.
  kRootRelative,
  /// A path that no file can have: a percent-decoded '/' or NUL inside a
  /// name. `text` holds the link, trimmed.
  kDecodedSeparator,
};

/// Where a link leads. Reused from link to link, so that resolving
/// allocates nothing once its strings have grown.
struct LinkTarget {
  LinkKind kind = LinkKind::kSameDocument;
  /// See LinkKind. For kLocal it ends with '/' (or is empty, for the
  /// working directory) when the link names a directory by its form: a
  /// trailing '/', '.' or '..'.
  std::string text;
  /// What followed the first '#', as written (not decoded); meaningful
  /// only when `hasFragment`.
  std::string fragment;
  bool hasFragment = false;

  /// kLocal and the path ends with '/' or is empty: a directory by form.
  bool NamesDirectory() const;
};

/// Where the relative links of one document lead from: the directory of
/// its base URL (its own path, or what its `<base href>` says). Copyable;
/// holds its own strings.
class LinkBase final {
 public:
  /// The base of the document at `documentPath`, a file-system path as the
  /// run names the document. Inside `root` (by the text of the paths, after
  /// "." and ".." are folded) '..' never climbs above the root, as on a web
  /// server; elsewhere it never climbs above '/', and a relative path keeps
  /// its leading "../" where it climbs above the working directory.
  static LinkBase OfDocument(std::string_view documentPath, const SiteRoot& root);

  /// The base that `<base href="href">` gives a document whose own base is
  /// this one: a local directory, a directory from an unknown root, or a
  /// URL of another site (then every relative link is external).
  LinkBase WithBaseHref(std::string_view href, const SiteRoot& root) const;

  /// Resolves `link`, an attribute value as the tokenizer gives it (character
  /// references decoded), into `target`:
  ///  1. C0 controls and spaces trimmed at both ends, and every tab, line
  ///     feed and carriage return inside removed;
  ///  2. a scheme other than file: (`[A-Za-z][A-Za-z0-9+.-]*:`), or a
  ///     leading "//", makes the link external;
  ///  3. nothing left, or only a fragment, is the document itself;
  ///  4. otherwise the path is resolved against the base as RFC 3986
  ///     section 5 does (with '\' read as '/' and "%2e" as '.', as browsers
  ///     do), the query and fragment cut off and each name percent-decoded.
  /// A path from '/' starts at `root`, or is kRootRelative without one.
  /// A link whose URL lies below the root's site URL (SetSiteUrl) is
  /// then a path from the root.
  void Resolve(std::string_view link, const SiteRoot& root, LinkTarget& target) const;

  /// For tests and reports: the directory (kLocal, kRootRelative) or URL
  /// (kExternal) that relative links start from.
  std::string_view text() const { return text_; }
  LinkKind kind() const { return kind_; }

 private:
  LinkBase() = default;
  void ResolveAsWritten(std::string_view link, const SiteRoot& root, LinkTarget& target) const;

  // kLocal, kRootRelative or kExternal.
  LinkKind kind_ = LinkKind::kLocal;
  // The directory, ending with '/' (or empty: the working directory); for
  // kExternal the base URL.
  std::string text_;
  // The last component of the base's path: what "?query" alone leads to.
  std::string name_;
  // '..' removes nothing before this many bytes of `text_`.
  std::size_t floor_ = 0;
  // At the floor, '..' adds "../" (a relative path outside any root).
  bool climbs_ = false;
  // ... up to this many bytes of "../" (a root above the working directory).
  std::size_t climbLimit_ = std::string::npos;
};

/// Percent-decodes `text` onto the end of `out`: each '%' and two hex
/// digits becomes that byte; every other byte, a '+' and a '%' without
/// two hex digits among them, stays as it is.
void AppendPercentDecoded(std::string& out, std::string_view text);

}  // namespace zarvinek::web
