// The http and https links of a web run, checked over the network with
// libcurl's multi interface: every distinct URL once, many at a time, a few
// to each host, politely and with a bounded wait for a slow or busy server.
//
// This is the only part of the program that talks to the network, and the
// only one that needs libcurl: it is a library of its own
// (zarvinek_external), which zarvinek-check links and the engine, the
// window and their tests do not. libcurl itself is loaded only when a run
// first checks a URL (curl_library.h), so that a run without external
// links never waits for it and its libraries to be loaded, and a system
// without it still checks everything else. Nothing here includes curl's
// headers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/message_text.h"
#include "engine/reason.h"
#include "engine/web/host_settings.h"
#include "engine/web/status_set.h"

namespace zarvinek::web {

class ExternalAnswerCache;
struct CurlLibrary;

/// The reason of every URL when libcurl could not be loaded.
inline constexpr std::string_view kReasonNoCurl = "not checked: libcurl could not be loaded";

/// The reason of a URL whose check was stopped before it had an answer.
inline constexpr std::string_view kReasonInterrupted = "not checked: interrupted";

/// The reason of a URL left unchecked because its host is or resolves to
/// a loopback, private or link-local address (`excludePrivate`).
inline constexpr std::string_view kReasonPrivateAddress =
    "not checked: a loopback, private or link-local address";

/// The reason of a URL whose server asked for more waiting (429 with
/// Retry-After) than the check gives it.
inline constexpr std::string_view kReasonRateLimited = "rate limited";

/// The libcurl of this build, loaded and started at the first call; every
/// later call gives the same answer. Null with `error` set (a sentence that
/// names the library and the package it comes with) when it cannot be
/// loaded or started. Thread-safe. Defined in curl_library.cpp.
const CurlLibrary* TheCurlLibrary(std::string& error);

/// One URL to check.
struct ExternalRequest {
  /// An absolute http or https URL without its fragment.
  std::string url;
  /// The page itself is needed (a fragment of it is to be looked up): the
  /// URL is fetched with GET and its body kept.
  bool wantPage = false;
};

/// What the check of one URL found.
struct ExternalResult {
  /// The status of the last answer, after any redirects, is one that the
  /// check accepts (2xx unless told otherwise).
  bool ok = false;
  /// Not asked, and neither ok nor broken: the URL leads to an address
  /// that the check may not reach. `cause` and `reason` say why.
  bool unchecked = false;
  /// The status of the last answer; 0 when no answer came.
  int status = 0;
  /// Where the redirects, if any, ended (or broke off); the URL itself when
  /// there were none.
  std::string finalUrl;
  /// Why the URL is broken, and the same in words ("HTTP 404 Not Found",
  /// "connection refused"); kNone and empty when it is ok.
  Reason cause = Reason::kNone;
  std::string reason;
  /// Taken from the cache of an earlier run instead of the network.
  bool fromCache = false;
  /// When the answer came, in seconds since 1970 (UTC).
  std::int64_t checkedAt = 0;
  /// With `wantPage`, the body of a 2xx answer (none of an accepted
  /// answer of another status) (decoded from any
  /// Content-Encoding), at most `ExternalCheckOptions::pageLimit` bytes.
  std::string page;
  /// The body was longer than that, and only its beginning is in `page`.
  bool pageCut = false;
  /// The Content-Type of the last answer, as the server sent it; empty
  /// when it sent none, and for a cached answer.
  std::string contentType;
};

/// How the checker behaves. The defaults are those of zarvinek-check.
struct ExternalCheckOptions {
  /// Requests in flight at once, in all; also libcurl's limit of open
  /// connections.
  int maxConnections = 64;
  /// Requests in flight at once to one host (scheme, name and port); also
  /// libcurl's limit of connections to one host. Over HTTP/2 these share
  /// one connection where the server offers it.
  int maxPerHost = 4;
  /// The statuses of a last answer that make a URL ok. A redirect is
  /// followed whatever this holds, and the retries of failures in passing
  /// (5xx, 429, a HEAD refused) are made first: what counts is the answer
  /// that the check ends with, and a 429 whose Retry-After goes beyond
  /// `maxRetryWait` is ok when this holds 429.
  StatusSet accepted;
  /// `maxPerHost`, `accepted` and more headers for the hosts that a rule
  /// matches, by the name of the host (RuleOfHost). A rule's headers go
  /// with `headers` (when `headerHosts` names the host) to its hosts alone;
  /// a redirect is followed with the headers only while each host it
  /// leads to would get the very same ones, as `headerHosts` says.
  std::vector<HostRule> hostRules;
  /// No connection is opened to a loopback, private or link-local address
  /// (IPv4 or IPv6, an IPv4 address mapped into IPv6 among them), whether
  /// the URL names it or its host name resolves to it: the URL is then
  /// `unchecked` with kReasonPrivateAddress, also when a redirect leads
  /// there. Judged on each connection as it is opened, after resolution,
  /// so that no name can lead the check into the network it runs in.
  bool excludePrivate = false;
  /// Names resolved to these addresses rather than by the system, as
  /// libcurl's resolve list takes them ("HOST:PORT:ADDRESS"). For tests,
  /// which resolve no name but localhost.
  std::vector<std::string> resolve;
  /// For a whole request, from connecting to the last byte read.
  std::chrono::milliseconds timeout{20'000};
  std::string userAgent = "zarvinek-check";
  /// Extra request headers, each "Name: value", sent with the requests to
  /// the hosts that `headerHosts` names. They may hold secrets: nothing
  /// here writes them anywhere.
  std::vector<std::string> headers;
  /// Whether `headers` go to the host `host` (its name in lower case, an
  /// IPv6 address in brackets). A request carries them only when this says
  /// yes for its host, and once a redirect has led to a host that it says
  /// no for, or from https to http, no later request of that URL carries
  /// them: a token given for one server never reaches another. Empty: no
  /// host gets them.
  std::function<bool(std::string_view host)> headerHosts;
  /// Redirects followed before the URL counts as broken.
  int maxRedirects = 10;
  /// The wait before the one retry of a request that failed in passing (a
  /// connection refused or reset, a timeout, a 5xx, a 429 without
  /// Retry-After).
  std::chrono::milliseconds retryBackoff{1'000};
  /// A 429 or 503 answer with a Retry-After is asked again after that
  /// wait, at most `maxRetryAfterWaits` times for one URL, while the waits
  /// that a host has asked for add up to at most `maxRetryWait`; an answer
  /// whose wait goes beyond that is final (a 429 with kReasonRateLimited).
  /// Meanwhile nothing else is asked of that host.
  std::chrono::milliseconds maxRetryWait{60'000};
  int maxRetryAfterWaits = 3;
  /// The certificates trusted for https; empty: the system's.
  std::string caFile;
  /// A GET made only for the status (the server refused HEAD) stops
  /// reading after this many bytes of body.
  std::size_t statusBodyLimit = 4 * 1024;
  /// A GET for the page (`wantPage`) reads at most this many bytes.
  std::size_t pageLimit = 8 * 1024 * 1024;
  /// A cached answer younger than this is used instead of the network.
  std::chrono::seconds cacheMaxAge{24 * 60 * 60};
  /// A descriptor that becomes readable when the check is to stop (the
  /// user interrupted the run): the requests under way are dropped, and
  /// every URL without an answer yet is broken with kReasonInterrupted,
  /// at once. -1: none.
  int stopFd = -1;
};

/// Where a check stands, for a progress line.
struct ExternalProgress {
  std::int64_t total = 0;     // distinct URLs
  std::int64_t done = 0;      // URLs with a result, cached ones among them
  std::int64_t inFlight = 0;  // requests under way
  std::int64_t failed = 0;    // results that are broken
};

using ExternalProgressCallback = std::function<void(const ExternalProgress&)>;

/// Gets a wanted page as soon as it has come: the index of the first
/// request for its URL, and its result with the page in it.
using ExternalPageCallback = std::function<void(std::size_t request, const ExternalResult&)>;

/// Checks every URL of `requests` and returns one result per request, in
/// their order. A URL given more than once is asked once (with GET when any
/// of its requests wants the page). When `cache` is given, an ok answer of
/// it younger than `cacheMaxAge` is used for a request that does not want
/// the page, and every new ok answer is stored in it; saving it is the
/// caller's. `progress`, when given, is called on the calling thread
/// whenever the figures change. `pageReader`, when given, gets each wanted
/// page as it comes, and the page is then dropped (a check of many pages
/// need not hold them all); otherwise the page stays in the result. Blocks
/// until every URL has its result.
///
/// Only a URL of the http or https scheme is asked, and a redirect is
/// followed only to one of those; any other URL is broken at once.
///
/// The URLs are asked through `curl`, a library that TheCurlLibrary gave
/// (started). With a null `curl` nothing is asked and nothing is taken
/// from the cache: every result is broken with the reason kReasonNoCurl.
std::vector<ExternalResult> CheckExternalUrls(const CurlLibrary* curl,
                                              std::span<const ExternalRequest> requests,
                                              const ExternalCheckOptions& options,
                                              ExternalAnswerCache* cache = nullptr,
                                              const ExternalProgressCallback& progress = {},
                                              const ExternalPageCallback& pageReader = {});

/// The same through TheCurlLibrary.
std::vector<ExternalResult> CheckExternalUrls(std::span<const ExternalRequest> requests,
                                              const ExternalCheckOptions& options,
                                              ExternalAnswerCache* cache = nullptr,
                                              const ExternalProgressCallback& progress = {},
                                              const ExternalPageCallback& pageReader = {});

/// Whether `header` has the form that ExternalCheckOptions::headers take:
/// a name of the characters HTTP allows in one, a colon, and a value
/// without control bytes (so that no carriage return or line feed can
/// start a header of its own). False with `error` set otherwise; the error
/// quotes nothing but a valid name, since the rest may be a secret.
bool IsRequestHeader(std::string_view header, MessageText& error);

}  // namespace zarvinek::web
