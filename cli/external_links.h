// The external links of a web run (--external): gathered while the run
// reads its pages, checked together once its local links are reported,
// and reported after them in an order that does not depend on the network.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/message_text.h"
#include "engine/web/external_checker.h"

namespace re2 {
class RE2;
}

namespace zarvinek {

/// The reason of a URL that a browser would not go to.
inline constexpr std::string_view kReasonMalformedUrl = "malformed URL";

/// What --external and the options that go with it ask for. Each field
/// is one option, so that a configuration file can set them by the same
/// names.
struct ExternalSettings {
  /// --external: http and https links are checked over the network.
  bool enabled = false;
  /// --max-connections, --max-per-host, --timeout, --user-agent, --header,
  /// --accept, --exclude-private, and the host tables of a configuration
  /// file.
  web::ExternalCheckOptions check;
  /// --cache FILE: answers kept between runs; empty for none.
  std::string cachePath;
  /// --include-external REGEX: only URLs in which the pattern matches
  /// (anywhere, as RE2 searches) are checked; empty: every one.
  std::string includePattern;
  /// --header-host REGEX: the hosts that the headers of --header go to,
  /// those whose name the pattern matches whole; needed with --header.
  /// ExternalLinks::Make sets `check.headerHosts` from it.
  std::string headerHostPattern;
  /// A link's fragment is looked up in the page it leads to.
  bool checkFragments = true;
};

/// What the check found for one link.
struct ExternalLinkVerdict {
  /// The caller's number for the link, as given to `Add`, and the URL
  /// asked for it.
  std::size_t link = 0;
  std::string_view url;
  /// The URL answered with 2xx and the fragment, if any, is in the page.
  bool ok = false;
  /// Not asked (`result.unchecked`): ':', with `result.reason` saying why.
  bool unchecked = false;
  /// The URL is ok but its page has no place of the fragment's name;
  /// `result.reason` is then empty.
  bool fragmentMissing = false;
  const web::ExternalResult* result = nullptr;
  /// The URL is ok, but its page is longer than what is read of it and
  /// the fragment's place is not in the part read: `ok` stays true, and
  /// `fragmentNote` says why the fragment was not checked
  /// ("fragment not checked: page over 8 MiB"); so also when the answer
  /// accepted is no success ("fragment not checked: HTTP 403"). In
  /// English, and `fragmentNoteShown` in the user's language.
  std::string_view fragmentNote;
  std::string_view fragmentNoteShown;
};

/// Gives the libcurl to check with, or null with `error` set.
using CurlLoader = const web::CurlLibrary* (*)(std::string& error);

/// Single-threaded. Not copyable.
class ExternalLinks final {
 public:
  /// Null with `error` set (naming the option and quoting RE2's message)
  /// when the include pattern or the pattern of the headers' hosts is not a
  /// valid RE2 pattern. `curl` is asked
  /// for libcurl when the check starts; a test gives one that fails.
  static std::unique_ptr<ExternalLinks> Make(const ExternalSettings& settings, std::string& error,
                                             CurlLoader curl = web::TheCurlLibrary);
  ~ExternalLinks();
  ExternalLinks(const ExternalLinks&) = delete;
  ExternalLinks& operator=(const ExternalLinks&) = delete;

  /// The URL that checking an external link's `url` (its URL without the
  /// fragment, as the run resolved it) asks, or empty when it is not
  /// checked: only http and https URLs (any case) are, a network path
  /// ("//host/...") as https, and only those that the include pattern
  /// matches. The URL is read as a browser reads it (web::ParseHttpUrl):
  /// "http://a\@b/" asks host a for "/@b/", "/my file" is "/my%20file".
  /// One that a browser would not go to is given as written, and is broken
  /// with the reason kReasonMalformedUrl without being asked.
  std::string UrlToCheck(std::string_view url) const;

  /// Adds a link whose URL to check (from `UrlToCheck`, not empty) is
  /// `url`; `link` is the caller's number for it.
  void Add(std::size_t link, std::string url, std::string fragment, bool hasFragment);
  std::size_t size() const { return links_.size(); }

  /// Checks every URL added, each once (with the cache, when one is set),
  /// then calls `report` for every link: the URLs in the order of their
  /// first link, and the links of a URL in the order they were added.
  /// `warn` gets a sentence for a cache that cannot be read or written
  /// (in English, for the reports, and as the user is shown it);
  /// the check goes on without it, and `CacheFailed` then says so. When
  /// libcurl cannot be loaded, `warn` gets one sentence that says so and
  /// every link is broken with the reason web::kReasonNoCurl.
  ///
  /// A SIGINT or SIGTERM during the check stops it: the answers it has
  /// learnt are saved to the cache, no link is reported, and the signal's
  /// number is returned, for the caller to end the run by. 0 otherwise.
  int CheckAll(const web::ExternalProgressCallback& progress,
               const std::function<void(const ExternalLinkVerdict&)>& report,
               const std::function<void(std::string_view english, std::string_view shown)>& warn);

  /// After CheckAll: the answers could not be kept in the cache, since it
  /// could not be read (or is no cache) or could not be written. A run
  /// ends then with status 2, as one whose result file cannot be written.
  bool CacheFailed() const { return cacheFailed_; }

 private:
  ExternalLinks(const ExternalSettings& settings, CurlLoader curl);

  struct Link {
    std::size_t link;
    std::size_t url;  // into urls_
    std::string fragment;
    bool hasFragment;
  };
  struct Url {
    std::string text;
    bool wantPage = false;
    bool malformed = false;          // no URL that a browser would go to: not asked
    std::vector<std::size_t> links;  // into links_, in the order added
  };

  ExternalSettings settings_;
  CurlLoader curl_;
  std::unique_ptr<re2::RE2> include_;
  std::unique_ptr<re2::RE2> headerHosts_;
  std::vector<Link> links_;
  std::vector<Url> urls_;
  std::unordered_map<std::string, std::size_t> urlIndex_;
  bool cacheFailed_ = false;
  std::string pageOverNote_;  // the fragmentNote of a page cut short
  std::string pageOverNoteShown_;
};

}  // namespace zarvinek
