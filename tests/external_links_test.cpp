#include "cli/external_links.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/local_web_servers.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

using namespace std::chrono_literals;
using testing::LocalWebServers;
using testing::ReadFileBytes;
using testing::TempDir;

std::unique_ptr<ExternalLinks> Make(const ExternalSettings& settings) {
  std::string error;
  std::unique_ptr<ExternalLinks> links = ExternalLinks::Make(settings, error);
  EXPECT_NE(links, nullptr) << error;
  return links;
}

TEST(ExternalLinksTest, OnlyHttpAndHttpsUrlsThatThePatternMatchesAreChecked) {
  ExternalSettings settings;
  struct Case {
    std::string url;
    std::string checked;
  };
  std::vector<Case> all = {
      {"http://example.org/a", "http://example.org/a"},
      {"//cdn.example.org/x.js", "https://cdn.example.org/x.js"},
      // The scheme and the host in any case, and the port that the scheme
      // implies, name the same server; the rest keeps its bytes.
      {"HTTPS://Example.ORG/Docs?Q=A", "https://example.org/Docs?Q=A"},
      {"http://Example.org:80/a", "http://example.org/a"},
      {"https://example.org:443", "https://example.org/"},
      {"http://example.org:/a", "http://example.org/a"},
      {"https://example.org:80/a", "https://example.org:80/a"},
      {"http://Example.org:8080/A", "http://example.org:8080/A"},
      {"http://Jana:Heslo@Example.org/", "http://Jana:Heslo@example.org/"},
      {"http://[2001:DB8::1]:80/", "http://[2001:db8::1]/"},
      {"http://[2001:DB8::1]/", "http://[2001:db8::1]/"},
      // What a browser asks: '\' ends the host, a space is encoded.
      {"http://a.example\\@b.example/", "http://a.example/@b.example/"},
      {"https://example.org/my file.pdf", "https://example.org/my%20file.pdf"},
      {"//cdn.example.org\\x.js", "https://cdn.example.org/x.js"},
      // No URL that a browser goes to: given as written, and not asked.
      {"http://example.org:99999/", "http://example.org:99999/"},
      {"mailto:jana@example.cz", ""},
      {"ftp://example.org/file", ""},
      {"httpx://example.org/", ""},
      {"javascript:void(0)", ""},
  };
  std::unique_ptr<ExternalLinks> links = Make(settings);
  for (const Case& c : all)
    EXPECT_EQ(links->UrlToCheck(c.url), c.checked) << c.url;

  settings.includePattern = R"(^https://[^/]*\.example\.org/|docs)";
  links = Make(settings);
  EXPECT_EQ(links->UrlToCheck("https://www.example.org/a"), "https://www.example.org/a");
  EXPECT_EQ(links->UrlToCheck("//cdn.example.org/x.js"), "https://cdn.example.org/x.js");
  EXPECT_EQ(links->UrlToCheck("http://www.example.org/a"), "");
  EXPECT_EQ(links->UrlToCheck("http://other.net/docs/"), "http://other.net/docs/");
}

TEST(ExternalLinksTest, AnIncludePatternThatDoesNotCompileIsNamed) {
  ExternalSettings settings;
  settings.includePattern = "(unclosed";
  std::string error;
  EXPECT_EQ(ExternalLinks::Make(settings, error), nullptr);
  EXPECT_EQ(error, "--include-external: '(unclosed' is not a pattern: missing ): (unclosed");

  settings.includePattern = "(" + std::string(1 << 20, 'x');
  EXPECT_EQ(ExternalLinks::Make(settings, error), nullptr);
  const std::string shown = "(" + std::string(59, 'x') + "...";
  EXPECT_EQ(error, "--include-external: '" + shown + "' is not a pattern: missing ): " + shown);
}

class ExternalLinksCheckTest : public ::testing::Test {
 protected:
  ExternalLinksCheckTest() {
    settings.check.retryBackoff = 10ms;
    settings.check.timeout = 5s;
  }

  struct Reported {
    std::size_t link;
    bool ok;
    bool fragmentMissing;
    int status;
    std::string reason;
    bool fromCache;
    bool operator==(const Reported&) const = default;
  };

  // Adds each of `urls` (with "#fragment" where it has one) as links 0,
  // 1, ... and checks them.
  std::vector<Reported> Check(const std::vector<std::string>& urls) {
    std::string error;
    std::unique_ptr<ExternalLinks> links = ExternalLinks::Make(settings, error, curlLoader);
    EXPECT_NE(links, nullptr) << error;
    for (std::size_t i = 0; i < urls.size(); ++i) {
      std::size_t hash = urls[i].find('#');
      std::string url = links->UrlToCheck(urls[i].substr(0, hash));
      EXPECT_FALSE(url.empty()) << urls[i];
      links->Add(i, url, hash == std::string::npos ? "" : urls[i].substr(hash + 1),
                 hash != std::string::npos);
    }
    std::vector<Reported> reported;
    links->CheckAll(
        {},
        [&](const ExternalLinkVerdict& v) {
          reported.push_back({v.link, v.ok, v.fragmentMissing, v.result->status, v.result->reason,
                              v.result->fromCache});
        },
        [&](std::string_view warning, std::string_view) { warnings.emplace_back(warning); });
    return reported;
  }

  LocalWebServers servers;
  ExternalSettings settings;
  CurlLoader curlLoader = web::TheCurlLibrary;
  std::vector<std::string> warnings;
};

TEST_F(ExternalLinksCheckTest, EachUrlOnceInTheOrderOfItsFirstLink) {
  std::string ok = servers.Url("http", "/ok");
  std::string gone = servers.Url("http", "/status/410");
  std::string moved = servers.Url("http", "/redirect/301");
  std::vector<Reported> reported = Check({gone, ok, gone, moved, ok, gone});
  std::vector<Reported> expected = {
      {0, false, false, 410, "HTTP 410 Gone", false},
      {2, false, false, 410, "HTTP 410 Gone", false},
      {5, false, false, 410, "HTTP 410 Gone", false},
      {1, true, false, 200, "", false},
      {4, true, false, 200, "", false},
      {3, true, false, 200, "", false},
  };
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(servers.Requests("/ok"), 1);
  EXPECT_EQ(servers.Requests("/status/410"), 1);
  EXPECT_TRUE(warnings.empty());
}

// "http://A\\@B/" is host A's page "/@B/" for a browser: B is never asked
// (nor given A as a user name).
TEST_F(ExternalLinksCheckTest, TheHostIsTheOneABrowserGoesTo) {
  std::string elsewhere = "127.0.0.1:" + std::to_string(servers.Port("refused"));
  std::string bait = servers.Url("http", "\\@" + elsewhere + "/");
  std::vector<Reported> reported =
      Check({bait, servers.Url("http", "/my page.html"), "http://127.0.0.1:99999/"});
  std::vector<Reported> expected = {
      {0, false, false, 404, "HTTP 404 Not Found", false},
      {1, false, false, 404, "HTTP 404 Not Found", false},
      {2, false, false, 0, "malformed URL", false},
  };
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(servers.Requests("/@" + elsewhere + "/"), 1);
  EXPECT_EQ(servers.Requests("/my%20page.html"), 1);
}

TEST_F(ExternalLinksCheckTest, FragmentsAreLookedUpInTheFetchedPage) {
  std::string page = servers.Url("http", "/page.html");
  std::vector<Reported> reported =
      Check({page + "#here", page + "#there", page + "#nowhere", page + "#h%65re", page + "#TOP",
             page + "#", servers.Url("http", "/status/404") + "#here"});
  std::vector<Reported> expected = {
      {0, true, false, 200, "", false},  // an id
      {1, true, false, 200, "", false},  // the name of an a
      {2, false, true, 200, "", false},
      {3, true, false, 200, "", false},
      {4, true, false, 200, "", false},
      {5, true, false, 200, "", false},
      {6, false, false, 404, "HTTP 404 Not Found", false},  // broken for its status
  };
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(servers.Ask("methods /page.html"), "GET");  // once, for all its fragments

  // Without fragment checks HEAD is enough.
  settings.checkFragments = false;
  reported = Check({page + "#nowhere"});
  EXPECT_TRUE(reported.at(0).ok);
  EXPECT_EQ(servers.Ask("methods /page.html"), "GET HEAD");
}

// A page in UTF-16 is read in the encoding of its byte order mark, as a
// browser reads it.
TEST_F(ExternalLinksCheckTest, FragmentsOfAPageInUtf16) {
  for (const char* path : {"/utf-16le.html", "/utf-16be.html"}) {
    std::string page = servers.Url("http", path);
    std::vector<Reported> reported = Check({page + "#here", page + "#there", page + "#nowhere"});
    std::vector<Reported> expected = {
        {0, true, false, 200, "", false},
        {1, true, false, 200, "", false},
        {2, false, true, 200, "", false},
    };
    EXPECT_EQ(reported, expected) << path;
  }
}

TEST_F(ExternalLinksCheckTest, AFragmentBeyondTheEndOfAPageCutShortIsNotCalledMissing) {
  settings.check.pageLimit = 10;  // the ids stand further in
  std::vector<Reported> reported = Check({servers.Url("http", "/page.html#nowhere")});
  EXPECT_TRUE(reported.at(0).ok);
  EXPECT_FALSE(reported.at(0).fragmentMissing);
}

// A system without libcurl still gets every link reported, each broken for
// a reason that says it was not checked, and one sentence on why.
TEST_F(ExternalLinksCheckTest, WithoutLibcurlOneWarningAndEveryLinkNotChecked) {
  curlLoader = [](std::string& error) -> const web::CurlLibrary* {
    error = "libcurl could not be loaded (libcurl.so.4: cannot open shared object file)";
    return nullptr;
  };
  std::string ok = servers.Url("http", "/ok");
  std::string page = servers.Url("http", "/page.html");
  std::vector<Reported> reported = Check({ok, page + "#here", ok});
  std::string reason(web::kReasonNoCurl);
  std::vector<Reported> expected = {
      {0, false, false, 0, reason, false},
      {2, false, false, 0, reason, false},
      {1, false, false, 0, reason, false},
  };
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "the external links are not checked: libcurl could not be loaded "
                          "(libcurl.so.4: cannot open shared object file)"});
  EXPECT_EQ(servers.Requests("/ok"), 0);
}

TEST_F(ExternalLinksCheckTest, TheCacheIsReadAndWrittenAroundTheCheck) {
  TempDir dir;
  settings.cachePath = dir.Path("answers");
  std::string ok = servers.Url("http", "/ok");
  Check({ok});
  EXPECT_NE(ReadFileBytes(settings.cachePath).find("\t200\t" + ok + "\t"), std::string::npos);
  std::vector<Reported> reported = Check({ok});
  EXPECT_TRUE(reported.at(0).fromCache);
  EXPECT_EQ(servers.Requests("/ok"), 1);
  EXPECT_TRUE(warnings.empty());

  // A file given by mistake is neither read nor overwritten.
  settings.cachePath = dir.Write("index.html", "<p>a page</p>");
  reported = Check({ok});
  EXPECT_FALSE(reported.at(0).fromCache);
  EXPECT_EQ(ReadFileBytes(settings.cachePath), "<p>a page</p>");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], settings.cachePath +
                             " is not a cache of zarvinek-check's answers; it is neither used "
                             "nor written");

  warnings.clear();
  settings.cachePath = dir.Path("no/such/directory/answers");
  Check({ok});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "cannot write the cache " + settings.cachePath + ": No such file or directory");
}

}  // namespace
}  // namespace zarvinek
