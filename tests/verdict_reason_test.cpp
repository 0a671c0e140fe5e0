#include "cli/verdict_reason.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek {
namespace {

// What a person reads after a web result line, and what the reports say.
TEST(VerdictReasonTest, TextAndReportedWordOfEachReason) {
  struct Case {
    Reason reason;
    std::string link, target, detail;
    std::string text;      // after the result line
    std::string reported;  // in JSON and SARIF
  };
  std::vector<Case> cases = {
      {Reason::kNone, "a.html", "a.html", "", "", ""},
      {Reason::kMissing, "changelog.html", "whatsnew/changelog.html", "",
       "missing: whatsnew/changelog.html", "missing"},
      {Reason::kCaseDiffers, "About.html", "About.html", "ABOUT.html",
       "exists as ABOUT.html (case differs)", "case hint"},
      {Reason::kNotRegular, "fifo", "fifo", "", "not a regular file: fifo", "not a regular file"},
      {Reason::kNotReadable, "x.html", "x.html", "", "not readable: x.html", "not readable"},
      {Reason::kNoIndexFile, "docs/", "docs/", "", "directory without an index file: docs/",
       "directory without an index file"},
      {Reason::kFragment, "api.html#conect", "api.html", "connect",
       "no id \"conect\" in api.html (did you mean \"connect\"?)", "fragment"},
      {Reason::kFragment, "#a#b", "page.html", "", "no id \"a#b\" in page.html", "fragment"},
      {Reason::kExcluded, "drafts/x.html", "", "^drafts/", "excluded by --exclude '^drafts/'",
       "excluded"},
      {Reason::kExternal, "https://example.org/", "https://example.org/", "",
       "external, not checked", "external"},
      {Reason::kRootUnknown, "/css/a.css", "", "", "from the root: not checked without --root-dir",
       "no root directory"},
      {Reason::kHttpStatus, "https://example.org/x", "https://example.org/x", "HTTP 404 Not Found",
       "404 Not Found", "HTTP 404 Not Found"},
      {Reason::kConnectionRefused, "http://localhost:1/", "http://localhost:1/",
       "connection refused", "connection refused", "connection refused"},
      {Reason::kRateLimited, "https://example.org/x", "https://example.org/x", "rate limited",
       "rate limited", "rate limited"},
      {Reason::kBadAnswer, "http://localhost:1/", "http://localhost:1/",
       "answer without a status line (HTTP/0.9)", "answer without a status line (HTTP/0.9)",
       "answer without a status line (HTTP/0.9)"},
      {Reason::kFragmentNotChecked, "https://example.org/big#end", "https://example.org/big",
       "fragment not checked: page over 8 MiB", "fragment not checked: page over 8 MiB",
       "fragment not checked: page over 8 MiB"},
      {Reason::kTlsNotVerified, "https://self.example/", "https://self.example/",
       "TLS certificate not verified: self-signed certificate",
       "TLS certificate not verified: self-signed certificate",
       "TLS certificate not verified: self-signed certificate"},
  };
  for (const Case& c : cases) {
    LinkVerdict verdict{VerdictMarker::kBroken, true, "index.html", 0, 1, c.link, c.target};
    verdict.reason = c.reason;
    verdict.reasonDetail = c.detail;
    EXPECT_EQ(ReasonText(verdict), c.text) << c.link;
    EXPECT_EQ(ReportedReason(verdict), c.reported) << c.link;
  }
}

}  // namespace
}  // namespace zarvinek
