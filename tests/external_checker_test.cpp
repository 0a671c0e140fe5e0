#include "engine/web/external_checker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine/web/curl_library.h"
#include "engine/web/external_cache.h"
#include "tests/local_web_servers.h"

namespace zarvinek::web {
namespace {

using namespace std::chrono_literals;
using testing::LocalWebServers;

class ExternalCheckerTest : public ::testing::Test {
 protected:
  ExternalCheckerTest() {
    options.retryBackoff = 50ms;
    options.timeout = 5s;
  }

  std::string Url(const std::string& path, const std::string& listener = "http") const {
    return servers.Url(listener, path);
  }

  ExternalResult CheckOne(const std::string& url, bool wantPage = false) {
    std::vector<ExternalRequest> requests = {{url, wantPage}};
    return CheckExternalUrls(requests, options).at(0);
  }

  LocalWebServers servers;
  ExternalCheckOptions options;
};

TEST_F(ExternalCheckerTest, VerdictsStatusesAndReasons) {
  struct Case {
    std::string url;
    bool ok;
    int status;
    std::string reason;
    std::string finalUrl;  // empty: the URL itself
    int requests;          // asked of the server, counting the retry; -1: not counted
  };
  std::string redirected = Url("/redirect");
  std::vector<Case> cases = {
      {Url("/ok"), true, 200, "", "", 1},
      {Url("/redirect/301"), true, 200, "", redirected, 1},
      {Url("/redirect/301/302/307/308"), true, 200, "", redirected, 1},
      {Url("/loop"), false, 302, "too many redirects (more than 10)", Url("/loop"), 11},
      {Url("/ftp"), false, 301, "redirect to a scheme other than http or https", "ftp://127.0.0.1/",
       1},
      {Url("/http09"), false, 0, "answer without a status line (HTTP/0.9)", "", 1},
      {Url("/bad-status-line"), false, 0, "malformed status line", "", 1},
      {Url("/status/404"), false, 404, "HTTP 404 Not Found", "", 1},
      {Url("/status/410"), false, 410, "HTTP 410 Gone", "", 1},
      {Url("/status/500"), false, 500, "HTTP 500 Internal Server Error", "", 2},
      {Url("/status/599"), false, 599, "HTTP 599", "", 2},
      {Url("/flaky/503/a"), true, 200, "", "", 2},  // no Retry-After: the one retry
      {Url("/flaky/500/b"), true, 200, "", "", 2},
      {Url("/head/405"), true, 200, "", "", 2},
      {Url("/head/501"), true, 200, "", "", 2},
      {Url("/head/403"), true, 200, "", "", 2},
      {Url("/status/204"), true, 204, "", "", 1},
      {Url("/ok", "https"), false, 0, "TLS certificate not verified: ", "", -1},
      {Url("/", "refused"), false, 0, "connection refused", "", -1},
      {Url("/", "reset"), false, 0, "connection reset", "", -1},
      {"ftp://127.0.0.1/file", false, 0, "not an http or https URL", "", -1},
      {"http://[127.0.0.1/", false, 0, "malformed URL", "", -1},
  };
  std::vector<ExternalRequest> requests;
  for (const Case& c : cases)
    requests.push_back({c.url, false});
  std::vector<ExternalResult> results = CheckExternalUrls(requests, options);

  ASSERT_EQ(results.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const ExternalResult& result = results[i];
    SCOPED_TRACE(c.url);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.status, c.status);
    if (c.reason.ends_with(": "))
      EXPECT_TRUE(result.reason.starts_with(c.reason)) << result.reason;
    else
      EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.finalUrl, c.finalUrl.empty() ? c.url : c.finalUrl);
    EXPECT_FALSE(result.fromCache);
    EXPECT_GT(result.checkedAt, 0);
    EXPECT_TRUE(result.page.empty());
    if (c.requests >= 0) {
      std::string path = c.url.substr(Url("").size());
      EXPECT_EQ(servers.Requests(path), c.requests);
    }
  }
  EXPECT_EQ(servers.Ask("methods /head/405"), "HEAD GET");
  EXPECT_EQ(servers.Ask("methods /ok"), "HEAD");
}

TEST_F(ExternalCheckerTest, HttpsWithATrustedCertificate) {
  options.caFile = servers.certificate();
  ExternalResult result = CheckOne(Url("/redirect/302", "https"));
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.finalUrl, Url("/redirect", "https"));
}

TEST_F(ExternalCheckerTest, Http2RequestsToAServerShareOneConnection) {
  options.caFile = servers.certificate();
  std::vector<ExternalRequest> requests;
  for (int i = 1; i <= 40; ++i)
    requests.push_back({Url("/p" + std::to_string(i) + ".html", "h2"), i % 4 == 0});
  std::int64_t mostInFlight = 0;
  std::vector<ExternalResult> results =
      CheckExternalUrls(requests, options, nullptr, [&](const ExternalProgress& progress) {
        mostInFlight = std::max(mostInFlight, progress.inFlight);
      });
  for (const ExternalResult& result : results)
    EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(mostInFlight, 4);  // still no more than --max-per-host at once
  EXPECT_EQ(servers.Ask("sessions 40"), "1");
}

TEST_F(ExternalCheckerTest, RetryAfterIsWaitedForWhenShort) {
  auto start = std::chrono::steady_clock::now();
  ExternalResult result = CheckOne(Url("/retry-after/1/a"));
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(servers.Requests("/retry-after/1/a"), 2);

  options.maxRetryWait = 10s;
  result = CheckOne(Url("/retry-after/3600/b"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 429);
  EXPECT_EQ(result.reason, "rate limited");
  EXPECT_EQ(servers.Requests("/retry-after/3600/b"), 1);
}

// The bound is on the waits a host asks for in all, whatever the URLs they
// come with; another host has a bound of its own.
TEST_F(ExternalCheckerTest, RetryAfterWaitsAreBoundedForEachHost) {
  options.maxRetryWait = 1500ms;
  options.maxPerHost = 1;  // one after the other: each wait comes after the last
  std::vector<ExternalRequest> requests = {{Url("/retry-after/1/c1"), false},
                                           {Url("/retry-after/1/c2"), false},
                                           {Url("/retry-after/1/c3"), false},
                                           {Url("/retry-after/1/c4", "http2"), false}};
  std::vector<ExternalResult> results = CheckExternalUrls(requests, options);
  EXPECT_TRUE(results[0].ok) << results[0].reason;
  for (std::size_t i : {1u, 2u}) {
    EXPECT_FALSE(results[i].ok);
    EXPECT_EQ(results[i].status, 429);
    EXPECT_EQ(results[i].reason, "rate limited");
  }
  EXPECT_TRUE(results[3].ok) << results[3].reason;
  EXPECT_EQ(servers.Requests("/retry-after/1/c1"), 2);
  EXPECT_EQ(servers.Requests("/retry-after/1/c2"), 1);
}

TEST_F(ExternalCheckerTest, AServerThatNeverAnswersTimesOut) {
  options.timeout = 300ms;
  auto start = std::chrono::steady_clock::now();
  ExternalResult result = CheckOne(Url("/", "silent"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.reason, "timed out after 300 ms");
  // Once and the one retry, not the default 20 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(ExternalCheckerTest, OfAHugeBodyOnlyTheBeginningIsRead) {
  ExternalResult result = CheckOne(Url("/huge"));
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_TRUE(result.page.empty());  // read for the status only

  options.pageLimit = 100'000;
  result = CheckOne(Url("/huge"), true);
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.page.size(), 100'000u);
  EXPECT_TRUE(result.pageCut);
  EXPECT_EQ(servers.Ask("methods /huge"), "HEAD GET GET");
  // What the server wrote before it saw the connection close: socket
  // buffers, not the terabyte it offers.
  EXPECT_LT(std::stoll(servers.Ask("sent /huge")), 64ll << 20);
}

TEST_F(ExternalCheckerTest, AWantedPageIsFetchedOnceWithGet) {
  std::vector<ExternalRequest> requests = {
      {Url("/page.html"), false}, {Url("/ok"), false}, {Url("/page.html"), true}};
  std::vector<ExternalResult> results = CheckExternalUrls(requests, options);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(servers.Ask("methods /page.html"), "GET");
  for (std::size_t i : {0u, 2u}) {
    EXPECT_TRUE(results[i].ok);
    EXPECT_NE(results[i].page.find("id=\"here\""), std::string::npos);
    EXPECT_FALSE(results[i].pageCut);
  }
  EXPECT_TRUE(results[1].page.empty());

  // Handed over as it comes, and then not kept.
  std::vector<std::pair<std::size_t, std::size_t>> read;  // request, bytes
  results = CheckExternalUrls(requests, options, nullptr, {},
                              [&](std::size_t request, const ExternalResult& result) {
                                read.emplace_back(request, result.page.size());
                              });
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].first, 0u);
  EXPECT_GT(read[0].second, 0u);
  EXPECT_TRUE(results[0].ok);
  EXPECT_TRUE(results[0].page.empty());
  EXPECT_TRUE(results[2].page.empty());
}

TEST_F(ExternalCheckerTest, ConnectionsToAHostStayWithinItsLimit) {
  options.maxPerHost = 3;
  std::vector<ExternalRequest> requests;
  for (int i = 0; i < 30; ++i)
    requests.push_back({Url("/slow/50/" + std::to_string(i)), false});
  std::int64_t mostInFlight = 0;
  ExternalProgress last;
  std::vector<ExternalResult> results =
      CheckExternalUrls(requests, options, nullptr, [&](const ExternalProgress& progress) {
        mostInFlight = std::max(mostInFlight, progress.inFlight);
        last = progress;
      });
  for (const ExternalResult& result : results)
    EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(servers.Ask("connections http"), "3");
  EXPECT_EQ(mostInFlight, 3);
  EXPECT_EQ(last.total, 30);
  EXPECT_EQ(last.done, 30);
  EXPECT_EQ(last.inFlight, 0);
  EXPECT_EQ(last.failed, 0);
}

// A server that closes every connection (HTTP/1.0), or one over TLS that
// offers no HTTP/2, has no connection to share: each request opens its
// own, as many at once as the limit allows, and each is timed from its own
// start, so that one that hangs neither holds back nor times out the
// others.
TEST_F(ExternalCheckerTest, RequestsToAServerThatCannotShareAConnectionGoInParallel) {
  options.maxPerHost = 4;
  options.timeout = 1500ms;
  options.caFile = servers.certificate();
  for (std::string listener : {"http10", "https"}) {
    SCOPED_TRACE(listener);
    std::vector<ExternalRequest> requests = {{Url("/slow/60000/" + listener, listener), false}};
    for (int i = 0; i < 12; ++i)
      requests.push_back({Url("/slow/300/" + listener + std::to_string(i), listener), false});
    std::vector<ExternalResult> results = CheckExternalUrls(requests, options);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].reason, "timed out after 1500 ms");
    for (std::size_t i = 1; i < results.size(); ++i) {
      EXPECT_TRUE(results[i].ok) << requests[i].url << ": " << results[i].reason;
      EXPECT_EQ(servers.Requests("/slow/300/" + listener + std::to_string(i - 1)), 1);
    }
    // At least the limit: the server still counts a connection that
    // libcurl closed at a timeout while its answer is being slept on.
    EXPECT_GE(std::stoi(servers.Ask("connections " + listener)), 4);
  }
}

// Counted by the checker: the servers would also count a connection that
// libcurl closes to make room for another, until they notice it closed.
TEST_F(ExternalCheckerTest, RequestsInFlightStayWithinTheLimitInAll) {
  options.maxPerHost = 8;
  options.maxConnections = 5;
  std::vector<ExternalRequest> requests;
  for (int i = 0; i < 20; ++i) {
    requests.push_back({Url("/slow/50/x" + std::to_string(i)), false});
    requests.push_back({Url("/slow/50/y" + std::to_string(i), "http2"), false});
  }
  std::int64_t mostInFlight = 0;
  std::vector<ExternalResult> results =
      CheckExternalUrls(requests, options, nullptr, [&](const ExternalProgress& progress) {
        mostInFlight = std::max(mostInFlight, progress.inFlight);
      });
  for (const ExternalResult& result : results)
    EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(mostInFlight, 5);
}

TEST_F(ExternalCheckerTest, FailuresAreCountedAsTheyCome) {
  std::vector<ExternalRequest> requests = {
      {Url("/ok"), false}, {Url("/status/404"), false}, {Url("/", "refused"), false}};
  std::vector<ExternalProgress> seen;
  CheckExternalUrls(requests, options, nullptr,
                    [&](const ExternalProgress& progress) { seen.push_back(progress); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().total, 3);
  EXPECT_EQ(seen.back().done, 3);
  EXPECT_EQ(seen.back().failed, 2);
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_GE(seen[i].done, seen[i - 1].done);
}

TEST_F(ExternalCheckerTest, HeadersAndUserAgentGoWithEveryRequest) {
  options.userAgent = "zarvinek-check/test";
  options.headers = {"X-Token: secret-value", "Accept-Language: cs"};
  options.headerHosts = [](std::string_view host) { return host == "127.0.0.1"; };
  ExternalResult result = CheckOne(Url("/head/405"));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(servers.Ask("header /head/405 X-Token"), "secret-value");
  EXPECT_EQ(servers.Ask("header /head/405 Accept-Language"), "cs");
  EXPECT_EQ(servers.Ask("header /head/405 User-Agent"), "zarvinek-check/test");
}

// A header goes only to the hosts it is for: never to another host, and
// not even to its own host again once a redirect has left it. 127.0.0.1
// and localhost are the same server here, but two hosts to a browser.
TEST_F(ExternalCheckerTest, HeadersGoOnlyToTheHostsTheyAreFor) {
  options.headers = {"X-Api-Key: k3y", "Proxy-Authorization: Basic cHJveHk6cHc="};
  options.headerHosts = [](std::string_view host) { return host == "127.0.0.1"; };
  const std::string port = std::to_string(servers.Port("http"));
  const std::string away = "/goto/localhost/" + port;
  const std::string back = "/goto/127.0.0.1/" + port;
  struct Case {
    std::string path;  // asked of 127.0.0.1, or of localhost with "//localhost"
    std::string seen;  // a request of the chain
    bool withHeaders;  // ... and whether it carried the headers
  };
  std::vector<Case> cases = {
      {"/ok", "/ok", true},
      {"/redirect/301/302", "/redirect/302", true},  // the same host
      {"/redirect/301/302", "/redirect", true},
      {away + "/flaky/200/1", away + "/flaky/200/1", true},
      {away + "/flaky/200/1", "/flaky/200/1", false},
      {away + back + "/flaky/200/2", "/flaky/200/2", false},  // back on its host, after leaving it
      {"//localhost/flaky/200/3", "/flaky/200/3", false},
  };
  std::vector<ExternalRequest> requests;
  for (const Case& c : cases) {
    std::string url = c.path.starts_with("//localhost")
                          ? "http://localhost:" + port + c.path.substr(11)
                          : Url(c.path);
    requests.push_back({url, false});
  }
  for (const ExternalResult& result : CheckExternalUrls(requests, options))
    EXPECT_TRUE(result.ok) << result.finalUrl << ": " << result.reason;
  for (const Case& c : cases) {
    EXPECT_EQ(servers.Ask("header " + c.seen + " X-Api-Key"), c.withHeaders ? "k3y" : "")
        << c.path << " at " << c.seen;
    EXPECT_EQ(servers.Ask("header " + c.seen + " Proxy-Authorization").empty(), !c.withHeaders)
        << c.path << " at " << c.seen;
  }

  // Without hosts for them, the headers go nowhere.
  options.headerHosts = {};
  EXPECT_TRUE(CheckOne(Url("/flaky/200/4")).ok);
  EXPECT_EQ(servers.Ask("header /flaky/200/4 X-Api-Key"), "");
}

// The redirects that the checker follows itself, for a request with
// headers, end as those that libcurl follows.
TEST_F(ExternalCheckerTest, RedirectsOfARequestWithHeadersEndAsOthers) {
  options.headers = {"X-Api-Key: k3y"};
  options.headerHosts = [](std::string_view host) { return host == "127.0.0.1"; };
  options.maxRedirects = 3;
  struct Case {
    std::string path;
    bool ok;
    int status;
    std::string reason;
    std::string finalUrl;
    int requests;
  };
  std::vector<Case> cases = {
      {"/redirect/301/302/307", true, 200, "", Url("/redirect"), 1},
      {"/loop", false, 302, "too many redirects (more than 3)", Url("/loop"), 4},
      {"/ftp", false, 301, "redirect to a scheme other than http or https", "ftp://127.0.0.1/", 1},
      {"/redirect/301/308/302/307", false, 307, "too many redirects (more than 3)",
       Url("/redirect/307"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExternalResult result = CheckOne(Url(c.path));
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.finalUrl, c.finalUrl);
    EXPECT_EQ(servers.Requests(c.path), c.requests);
  }
  EXPECT_EQ(servers.Ask("header /redirect X-Api-Key"), "k3y");
}

TEST_F(ExternalCheckerTest, CachedOkAnswersSpareTheServer) {
  ExternalAnswerCache cache;
  std::vector<ExternalRequest> requests = {
      {Url("/redirect/301"), false}, {Url("/status/404"), false}, {Url("/page.html"), false}};
  std::vector<ExternalResult> first = CheckExternalUrls(requests, options, &cache);
  EXPECT_EQ(cache.size(), 2u);  // the broken one is asked again next time

  requests[2].wantPage = true;  // a page is never in the cache
  std::vector<ExternalResult> second = CheckExternalUrls(requests, options, &cache);
  EXPECT_TRUE(second[0].fromCache);
  EXPECT_TRUE(second[0].ok);
  EXPECT_EQ(second[0].status, 200);
  EXPECT_EQ(second[0].finalUrl, Url("/redirect"));
  EXPECT_EQ(second[0].checkedAt, first[0].checkedAt);
  EXPECT_FALSE(second[1].fromCache);
  EXPECT_FALSE(second[2].fromCache);
  EXPECT_FALSE(second[2].page.empty());
  EXPECT_EQ(servers.Requests("/redirect/301"), 1);
  EXPECT_EQ(servers.Requests("/status/404"), 2);
  EXPECT_EQ(servers.Ask("methods /page.html"), "HEAD GET");

  options.cacheMaxAge = -1s;  // every answer too old
  std::vector<ExternalResult> third = CheckExternalUrls(requests, options, &cache);
  EXPECT_FALSE(third[0].fromCache);
  EXPECT_EQ(servers.Requests("/redirect/301"), 2);
}

StatusSet Statuses(std::string_view text) {
  StatusSet set;
  MessageText error;
  EXPECT_TRUE(StatusSet::Parse(text, set, error)) << error.English();
  return set;
}

// What counts is the last answer: after redirects, after the GET that a
// refused HEAD leads to, after the retry of a 429, and after a Retry-After
// too long to wait for.
TEST_F(ExternalCheckerTest, AcceptedStatusesJudgeTheLastAnswer) {
  struct Case {
    std::string url;
    bool okByDefault;
    bool okAccepted;  // with 200..299,403,418,429
    int status;
    int requests;
  };
  std::string port = std::to_string(servers.Port("http"));
  const Case cases[] = {
      {Url("/status/418"), false, true, 418, 1},
      {Url("/status/403"), false, true, 403, 2},  // HEAD, then GET
      {Url("/goto/127.0.0.1/" + port + "/status/418/a"), false, true, 418, 1},
      {Url("/status/429"), false, true, 429, 2},  // the one retry first
      {Url("/retry-after/3600/"), false, true, 429, 1},
      {Url("/status/404"), false, false, 404, 1},
      {Url("/redirect/301/302"), true, true, 200, 1},
      {Url("/status/204"), true, true, 204, 1},
  };
  options.maxRetryWait = 10s;
  for (bool accepting : {false, true}) {
    SCOPED_TRACE(accepting ? "accepting" : "by default");
    if (accepting)
      options.accepted = Statuses("200..299,403,418,429");
    std::vector<ExternalRequest> requests;
    for (const Case& c : cases) {
      // The server answers each Retry-After URL once with 429.
      requests.push_back({c.url.ends_with("/") ? c.url + (accepting ? "a" : "b") : c.url, false});
    }
    std::vector<ExternalResult> results = CheckExternalUrls(requests, options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.url);
      EXPECT_EQ(results[i].ok, accepting ? c.okAccepted : c.okByDefault);
      EXPECT_EQ(results[i].status, c.status);
      EXPECT_EQ(results[i].reason.empty(), results[i].ok);
    }
  }
  for (const Case& c : cases) {
    if (c.url.find("/retry-after/") == std::string::npos) {
      EXPECT_EQ(servers.Requests(c.url.substr(Url("").size())), 2 * c.requests) << c.url;
    }
  }
  EXPECT_EQ(servers.Ask("methods /status/403"), "HEAD GET HEAD GET");

  // A success that the set leaves out is broken; the body of another
  // status accepted is no page of the URL.
  options.accepted = Statuses("200,404");
  ExternalResult result = CheckOne(Url("/status/204"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "HTTP 204");
  result = CheckOne(Url("/status/404"), true);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.page.empty());
}

// Only successes are kept, and a kept one stands only for a run that
// accepts its status.
TEST_F(ExternalCheckerTest, TheCacheKeepsSuccessesForTheRunsThatAcceptThem) {
  ExternalAnswerCache cache;
  options.accepted = Statuses("200..299,404");
  std::vector<ExternalRequest> requests = {{Url("/status/404"), false},
                                           {Url("/status/204"), false}};
  std::vector<ExternalResult> results = CheckExternalUrls(requests, options, &cache);
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(cache.size(), 1u);
  options.accepted = Statuses("200");
  results = CheckExternalUrls(requests, options, &cache);
  EXPECT_FALSE(results[1].fromCache);
  EXPECT_FALSE(results[1].ok);
  EXPECT_EQ(servers.Requests("/status/204"), 2);
}

// The rule of a host, by its name: "named.test" is resolved to 127.0.0.1
// by libcurl's resolve list, so the two names lead to one server.
TEST_F(ExternalCheckerTest, AHostTableSetsTheLimitAndTheStatusesOfItsHosts) {
  int port = servers.Port("http");
  options.resolve = {"named.test:" + std::to_string(port) + ":127.0.0.1"};
  options.maxPerHost = 4;
  HostRule rule{"*.test", {}};
  rule.settings.maxPerHost = 1;
  rule.settings.accepted = Statuses("200..299,404");
  options.hostRules = {rule};
  std::string named = "http://named.test:" + std::to_string(port);
  std::vector<ExternalRequest> requests;
  for (int i = 0; i < 12; ++i)
    requests.push_back({named + "/slow/50/named" + std::to_string(i), false});
  requests.push_back({named + "/status/404", false});
  std::int64_t mostInFlight = 0;
  std::vector<ExternalResult> results =
      CheckExternalUrls(requests, options, nullptr, [&](const ExternalProgress& progress) {
        mostInFlight = std::max(mostInFlight, progress.inFlight);
      });
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_TRUE(results[i].ok) << results[i].reason;
  EXPECT_EQ(mostInFlight, 1);
  EXPECT_TRUE(results[12].ok);
  EXPECT_FALSE(CheckOne(Url("/status/404")).ok);  // 127.0.0.1 has the run's settings

  // A host's limit above the run's is kept too.
  options.maxPerHost = 1;
  rule.settings.maxPerHost = 3;
  options.hostRules = {rule};
  requests.resize(12);
  for (int i = 0; i < 12; ++i)
    requests[i].url = named + "/slow/100/wide" + std::to_string(i);
  mostInFlight = 0;
  CheckExternalUrls(requests, options, nullptr, [&](const ExternalProgress& progress) {
    mostInFlight = std::max(mostInFlight, progress.inFlight);
  });
  EXPECT_EQ(mostInFlight, 3);
}

// A host table's headers go to its hosts alone, with those of --header for
// the hosts of --header-host; a redirect keeps them only while the next
// host would get the same.
TEST_F(ExternalCheckerTest, TheHeadersOfAHostTableGoToItsHostsAlone) {
  const std::string port = std::to_string(servers.Port("http"));
  options.resolve = {"api.test:" + port + ":127.0.0.1", "other.test:" + port + ":127.0.0.1"};
  options.headers = {"X-Everywhere: e"};
  options.headerHosts = [](std::string_view host) { return host.ends_with(".test"); };
  HostRule rule{"api.test", {}};
  rule.settings.headers = {"X-Api-Key: k3y"};
  options.hostRules = {rule};
  const std::string api = "http://api.test:" + port;
  const std::string other = "http://other.test:" + port;
  struct Case {
    std::string url;
    std::string seen;    // a request of the chain
    std::string apiKey;  // the headers it carried
    std::string everywhere;
  };
  const std::vector<Case> cases = {
      {api + "/flaky/200/h1", "/flaky/200/h1", "k3y", "e"},
      {other + "/flaky/200/h2", "/flaky/200/h2", "", "e"},
      {Url("/flaky/200/h3"), "/flaky/200/h3", "", ""},
      {api + "/redirect/301", "/redirect", "k3y", "e"},  // the same host
      // To a host that would get other headers: none from there on.
      {api + "/goto/127.0.0.1/" + port + "/flaky/200/h5", "/flaky/200/h5", "", ""},
  };
  std::vector<ExternalRequest> requests;
  for (const Case& c : cases)
    requests.push_back({c.url, false});
  for (const ExternalResult& result : CheckExternalUrls(requests, options))
    EXPECT_TRUE(result.ok) << result.finalUrl << ": " << result.reason;
  for (const Case& c : cases) {
    EXPECT_EQ(servers.Ask("header " + c.seen + " X-Api-Key"), c.apiKey) << c.url;
    EXPECT_EQ(servers.Ask("header " + c.seen + " X-Everywhere"), c.everywhere) << c.url;
  }
}

// No connection reaches the machine itself or its networks, however the
// URL names the address, and however a name resolves.
TEST_F(ExternalCheckerTest, PrivateAddressesAreLeftUncheckedAfterResolution) {
  std::string port = std::to_string(servers.Port("http"));
  options.resolve = {"inside.test:" + port + ":127.0.0.1"};
  const std::string urls[] = {
      Url("/ok"),
      "http://localhost:" + port + "/ok",
      "http://inside.test:" + port + "/ok",
      "http://[::1]:" + port + "/ok",
      "http://[::ffff:127.0.0.1]:" + port + "/ok",
      "http://[::ffff:7f00:1]:" + port + "/ok",
  };
  std::vector<ExternalRequest> requests;
  for (const std::string& url : urls)
    requests.push_back({url, false});

  std::vector<ExternalResult> results = CheckExternalUrls(requests, options);
  EXPECT_TRUE(results[0].ok) << results[0].reason;
  EXPECT_TRUE(results[2].ok) << results[2].reason;  // the name resolves as told

  options.excludePrivate = true;
  int before = servers.Requests("/ok");
  ExternalProgress last;
  results = CheckExternalUrls(requests, options, nullptr,
                              [&](const ExternalProgress& progress) { last = progress; });
  for (std::size_t i = 0; i < std::size(urls); ++i) {
    SCOPED_TRACE(urls[i]);
    EXPECT_FALSE(results[i].ok);
    EXPECT_TRUE(results[i].unchecked);
    EXPECT_EQ(results[i].cause, Reason::kPrivateAddress);
    EXPECT_EQ(results[i].reason, kReasonPrivateAddress);
  }
  EXPECT_EQ(servers.Requests("/ok"), before);  // nothing reached the server
  EXPECT_EQ(last.done, static_cast<std::int64_t>(std::size(urls)));
  EXPECT_EQ(last.failed, 0);
}

// Without libcurl nothing is asked, not even the cache, and no URL counts
// as checked.
TEST_F(ExternalCheckerTest, WithoutLibcurlEveryUrlIsBrokenAsNotChecked) {
  ExternalAnswerCache cache;
  std::vector<ExternalRequest> requests = {{Url("/ok"), false}, {Url("/page.html"), true}};
  cache.Store(requests[0].url, {1, 200, requests[0].url});
  std::vector<ExternalResult> results = CheckExternalUrls(nullptr, requests, options, &cache);
  ASSERT_EQ(results.size(), requests.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_FALSE(results[i].ok);
    EXPECT_FALSE(results[i].fromCache);
    EXPECT_EQ(results[i].status, 0);
    EXPECT_EQ(results[i].reason, kReasonNoCurl);
    EXPECT_EQ(results[i].finalUrl, requests[i].url);
    EXPECT_TRUE(results[i].page.empty());
  }
  EXPECT_EQ(servers.Requests("/ok"), 0);
  EXPECT_EQ(servers.Requests("/page.html"), 0);
}

TEST(CurlLibraryTest, ALibraryThatIsMissingOrNotLibcurlIsNotLoaded) {
  struct Case {
    const char* soname;
    std::string named;  // in the error
  };
  std::vector<Case> cases = {
      {"libzarvinek-no-such-curl.so.4", "libzarvinek-no-such-curl.so.4"},
      {"libc.so.6", "curl_global_init"},  // there, but without curl's functions
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(LoadCurlLibrary(c.soname, error), nullptr) << c.soname;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(CurlLibraryTest, TheLibraryOfTheBuildIsLoadedOnce) {
  std::string error;
  const CurlLibrary* first = TheCurlLibrary(error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(TheCurlLibrary(error), first);
  EXPECT_EQ(error, "");
  EXPECT_EQ(std::string(kCurlSoname).rfind("libcurl", 0), 0u) << kCurlSoname;
}

TEST(RequestHeaderTest, NameColonValueWithoutControlBytes) {
  struct Case {
    std::string header;
    bool valid;
    std::string error;
  };
  std::vector<Case> cases = {
      {"Authorization: Bearer abc", true, ""},
      {"X-Empty:", true, ""},
      {"X-Tab: a\tb", true, ""},
      {"NoColon", false, "a header is written 'Name: value'"},
      {": value", false, "a header is written 'Name: value'"},
      {"Bearer abc: x", false,
       "the header name holds a character that a header name cannot; write 'Name: value'"},
      {"X-Token: abc\r\nHost: evil", false,
       "the value of the header 'X-Token' holds a control character"},
      {"X-Token: abc\n", false, "the value of the header 'X-Token' holds a control character"},
  };
  for (const Case& c : cases) {
    MessageText error;
    EXPECT_EQ(IsRequestHeader(c.header, error), c.valid) << c.header;
    EXPECT_EQ(error.English(), c.error);
    EXPECT_EQ(error.English().find("abc"), std::string::npos);  // the value is never quoted
  }
}

}  // namespace
}  // namespace zarvinek::web
