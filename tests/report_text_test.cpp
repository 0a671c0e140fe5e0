// The escaping of the CI reports' texts, and the paths as CI services name
// the files.
#include "cli/report_text.h"

#include <gtest/gtest.h>

#include "cli/github_report.h"
#include "cli/html_text.h"
#include "cli/markdown_report.h"

namespace zarvinek {
namespace {

// One text and what each of the four escaping functions must make of it.
struct Escaping {
  std::string text;
  std::string message;   // of a workflow command
  std::string property;  // of a workflow command
  std::string markdown;
  std::string html;
};

TEST(ReportTextTest, EachFormEscapesWhatItsReaderReads) {
  // In a workflow command the percent sign is escaped too, or the reader could not tell it from an
  // escape. A property also escapes comma and colon: 100%,a:b becomes 100%25%2Ca%3Ab. Markdown
  // turns each control character into a space, so CR and LF give two; HTML keeps line ends and
  // tabs but replaces \x01.
  const Escaping cases[] = {
      {"plain.html", "plain.html", "plain.html", "plain\\.html", "plain.html"},
      {"100%,a:b", "100%25,a:b", "100%25%2Ca%3Ab", "100\\%\\,a\\:b", "100%,a:b"},
      {"line\r\nbreak", "line%0D%0Abreak", "line%0D%0Abreak", "line  break", "line\r\nbreak"},
      {"a|b`*_<x>&\"'", "a|b`*_<x>&\"'", "a|b`*_<x>&\"'", "a\\|b\\`\\*\\_\\<x\\>\\&\\\"\\'",
       "a|b`*_&lt;x&gt;&amp;&quot;&#39;"},
      {"\x01tab\there", "\x01tab\there", "\x01tab\there", " tab here", "\uFFFDtab\there"},
      {"čeština/日本", "čeština/日本", "čeština/日本", "čeština\\/日本", "čeština/日本"},
  };
  for (const Escaping& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WorkflowMessage(c.text), c.message);
    EXPECT_EQ(WorkflowProperty(c.text), c.property);
    EXPECT_EQ(MarkdownText(c.text), c.markdown);
    EXPECT_EQ(HtmlText(c.text), c.html);
  }
}

TEST(ReportTextTest, PathsRelativeToTheWorkingDirectory) {
  // The working directory is cut off only where a component ends, so /home/jana/website does not
  // count as inside /home/jana/web. A leading ./ goes, ../ stays, and an empty working directory
  // leaves the path as it is. With / as the working directory just the first slash is cut.
  struct Case {
    std::string path, workingDirectory, expected;
  } cases[] = {
      {"site/a.html", "/home/jana/web", "site/a.html"},
      {"./site/a.html", "/home/jana/web", "site/a.html"},
      {"/home/jana/web/site/a.html", "/home/jana/web", "site/a.html"},
      {"/home/jana/website/a.html", "/home/jana/web", "/home/jana/website/a.html"},
      {"/srv/a.html", "/home/jana/web", "/srv/a.html"},
      {"/srv/a.html", "/", "srv/a.html"},
      {"../a.html", "/home/jana/web", "../a.html"},
      {"/srv/a.html", "", "/srv/a.html"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathForReport(c.path, c.workingDirectory), c.expected) << c.path;
}

}  // namespace
}  // namespace zarvinek
