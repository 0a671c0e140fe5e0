#include "cli/external_links.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "cli/language.h"
#include "cli/signal_catcher.h"
#include "engine/web/external_cache.h"
#include "engine/web/http_url.h"
#include "engine/web/page_anchors.h"
#include "engine/web/page_encoding.h"
#include "engine/web/pattern_set.h"
#include "platform/ascii_case.h"
#include "platform/open_file_limit.h"

namespace zarvinek {
namespace {

// A fragment that every page has needs no page to be fetched.
bool NeedsThePage(std::string_view fragment) {
  return !fragment.empty() && LoweredAscii(fragment) != "top";
}

// The fragment of a page is looked for only in HTML; a page that says
// nothing of its type is taken for HTML, as browsers sniff most of those.
bool IsHtml(std::string_view contentType) {
  std::string type = LoweredAscii(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  return type.empty() || type == "text/html" || type == "application/xhtml+xml";
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kPageOverNote = MessageToTranslate("fragment not checked: page over %s");

// "8 MiB", or the bytes of a limit that is no whole number of MiB.
std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0)
    return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ExternalLinks::ExternalLinks(const ExternalSettings& settings, CurlLoader curl)
    : settings_(settings),
      curl_(curl),
      pageOverNote_(EnglishMessage(kPageOverNote, {SizeText(settings.check.pageLimit)}).English()),
      pageOverNoteShown_(TranslatedText(kPageOverNote, {SizeText(settings.check.pageLimit)})) {}
ExternalLinks::~ExternalLinks() = default;

namespace {

// The pattern of `option`, or null with `error` set.
std::unique_ptr<re2::RE2> Compiled(std::string_view option, const std::string& text,
                                   std::string& error) {
  RE2::Options options;
  options.set_log_errors(false);
  auto pattern = std::make_unique<re2::RE2>(text, options);
  if (pattern->ok())
    return pattern;
  error = TranslatedText("--%s: '%s' is not a pattern: %s",
                         {option, web::ShortenedPattern(text), web::PatternError(*pattern)});
  return nullptr;
}

}  // namespace

std::unique_ptr<ExternalLinks> ExternalLinks::Make(const ExternalSettings& settings,
                                                   std::string& error, CurlLoader curl) {
  std::unique_ptr<ExternalLinks> links(new ExternalLinks(settings, curl));
  if (!settings.includePattern.empty()) {
    links->include_ = Compiled("include-external", settings.includePattern, error);
    if (links->include_ == nullptr)
      return nullptr;
  }
  // Without a pattern no host gets the headers.
  links->settings_.check.headerHosts = {};
  if (!settings.headerHostPattern.empty()) {
    links->headerHosts_ = Compiled("header-host", settings.headerHostPattern, error);
    if (links->headerHosts_ == nullptr)
      return nullptr;
    const re2::RE2* hosts = links->headerHosts_.get();
    links->settings_.check.headerHosts = [hosts](std::string_view host) {
      return RE2::FullMatch(host, *hosts);
    };
  }
  return links;
}

std::string ExternalLinks::UrlToCheck(std::string_view url) const {
  if (!web::IsHttpLink(url))
    return {};
  std::string full;
  if (url.starts_with("//")) {
    // A network path leads where the page's own scheme goes; a site put
    // on the web today is served over https.
    full.assign("https:").append(url);
  } else {
    full.assign(url);
  }
  // The URL a browser goes to is the one asked; one it would not go to
  // stays as written, and is broken as a malformed URL.
  if (std::optional<web::HttpUrl> parsed = web::ParseHttpUrl(full))
    full = parsed->Serialized();
  if (include_ != nullptr && !RE2::PartialMatch(full, *include_))
    return {};
  return full;
}

void ExternalLinks::Add(std::size_t link, std::string url, std::string fragment, bool hasFragment) {
  auto [found, added] = urlIndex_.try_emplace(url, urls_.size());
  if (added) {
    bool malformed = !web::ParseHttpUrl(url).has_value();
    urls_.push_back({std::move(url), false, malformed, {}});
  }
  Url& target = urls_[found->second];
  if (settings_.checkFragments && hasFragment && NeedsThePage(fragment))
    target.wantPage = true;
  target.links.push_back(links_.size());
  links_.push_back({link, found->second, std::move(fragment), hasFragment});
}

int ExternalLinks::CheckAll(const web::ExternalProgressCallback& progress,
                            const std::function<void(const ExternalLinkVerdict&)>& report,
                            const std::function<void(std::string_view, std::string_view)>& warn) {
  auto warnOf = [&](const MessageText& message) {
    warn(message.English(), TranslatedMessage(message));
  };
  // Loaded only now, when there are URLs to ask.
  std::string curlError;
  const web::CurlLibrary* curl = urls_.empty() ? nullptr : curl_(curlError);
  if (curl == nullptr && !urls_.empty())
    warnOf(EnglishMessage("the external links are not checked: %s", {curlError}));
  web::ExternalAnswerCache cache;
  bool withCache = !settings_.cachePath.empty();
  if (withCache) {
    MessageText error;
    if (!cache.Load(settings_.cachePath, error)) {
      // The cache's own sentence, then what becomes of it.
      constexpr const char* kNotUsed = MessageToTranslate("; it is neither used nor written");
      warn(error.English() + kNotUsed, TranslatedMessage(error) + Translated(kNotUsed));
      withCache = false;
      cacheFailed_ = true;
    } else if (cache.skippedLines() != 0) {
      warnOf(EnglishPluralMessage("%s: %d line that is not an answer was left out",
                                  "%s: %d lines that are not answers were left out",
                                  static_cast<std::int64_t>(cache.skippedLines()),
                                  {settings_.cachePath, std::to_string(cache.skippedLines())}));
    }
  }

  // A malformed URL is not asked: what libcurl would make of it is no URL
  // that a browser goes to.
  std::vector<web::ExternalRequest> requests;
  std::vector<std::size_t> urlOfRequest;
  requests.reserve(urls_.size());
  for (std::size_t u = 0; u < urls_.size(); ++u) {
    if (urls_[u].malformed)
      continue;
    requests.push_back({urls_[u].text, urls_[u].wantPage});
    urlOfRequest.push_back(u);
  }
  // The places of each page, read as the page comes, so that the pages
  // themselves need not wait for the end of the check.
  std::vector<std::optional<web::PageAnchors>> anchors(urls_.size());
  std::vector<web::ExternalResult> asked;
  int interruptedBy = 0;
  {
    // Minutes of answers are not lost to a Ctrl-C: the check stops, and
    // what it learnt goes to the cache before the run ends.
    SignalCatcher signals;
    web::ExternalCheckOptions check = settings_.check;
    check.stopFd = signals.fd();
    // A small `ulimit -n` gives fewer connections at once, not sockets
    // that fail to open.
    if (!requests.empty()) {
      check.maxConnections = ConnectionsWithinOpenFileLimit(check.maxConnections);
      check.maxPerHost = std::min(check.maxPerHost, check.maxConnections);
    }
    asked = web::CheckExternalUrls(curl, requests, check, withCache ? &cache : nullptr, progress,
                                   [&](std::size_t request, const web::ExternalResult& result) {
                                     if (IsHtml(result.contentType)) {
                                       std::string decoded;  // for a page in UTF-16
                                       anchors[urlOfRequest[request]] = web::PageAnchors::Of(
                                           web::PageText(result.page, decoded));
                                     }
                                   });
    interruptedBy = signals.caught();
  }
  std::vector<web::ExternalResult> results(urls_.size());
  for (std::size_t r = 0; r < asked.size(); ++r)
    results[urlOfRequest[r]] = std::move(asked[r]);
  for (std::size_t u = 0; u < urls_.size(); ++u) {
    if (urls_[u].malformed) {
      results[u].finalUrl = urls_[u].text;
      results[u].cause = Reason::kMalformedUrl;
      results[u].reason = kReasonMalformedUrl;
      results[u].checkedAt = UnixNow();
    }
  }

  if (withCache) {
    MessageText error;
    if (!cache.SaveMerged(settings_.cachePath, UnixNow(), settings_.check.cacheMaxAge.count(),
                          error)) {
      warnOf(error);
      cacheFailed_ = true;
    }
  }
  if (interruptedBy != 0)
    return interruptedBy;  // the verdicts are not all known: none is told

  std::string otherStatusNote, otherStatusNoteShown;
  for (std::size_t u = 0; u < urls_.size(); ++u) {
    const web::ExternalResult& result = results[u];
    for (std::size_t index : urls_[u].links) {
      const Link& link = links_[index];
      ExternalLinkVerdict verdict{link.link, urls_[u].text, result.ok, result.unchecked,
                                  false,     &result,       {}};
      bool looksForFragment = result.ok && link.hasFragment && NeedsThePage(link.fragment);
      if (looksForFragment && (result.status < 200 || result.status > 299)) {
        // The page of a status accepted but no success is not the URL's.
        constexpr const char* kOtherStatus = MessageToTranslate("fragment not checked: HTTP %d");
        std::int64_t status = result.status;
        FormatText(otherStatusNote, kOtherStatus, {status});
        FormatText(otherStatusNoteShown, Translated(kOtherStatus), {status});
        verdict.fragmentNote = otherStatusNote;
        verdict.fragmentNoteShown = otherStatusNoteShown;
      } else if (looksForFragment && anchors[u]) {
        // In a page cut short the place may lie beyond the cut: only a
        // whole page tells that a fragment is missing.
        if (!anchors[u]->Holds(link.fragment)) {
          if (result.pageCut) {
            verdict.fragmentNote = pageOverNote_;
            verdict.fragmentNoteShown = pageOverNoteShown_;
          } else {
            verdict.fragmentMissing = true;
          }
        }
        verdict.ok = !verdict.fragmentMissing;
      }
      report(verdict);
    }
  }
  return 0;
}

}  // namespace zarvinek
