/*
 * Writes the JUnit XML in one go when the run ends: the inherited gathering part has by then
 * collected the findings, and Finish reads them. The totals come first because they stand in the
 * opening tags, then one test case for each page and one for each unopened document. Pages and the
 * groups of broken links are walked side by side, and each broken verdict of a page goes through
 * WriteFailure.
 */
#include "cli/junit_report.h"

#include "cli/html_text.h"
#include "cli/report_text.h"
#include "cli/run_findings.h"

namespace zarvinek {
namespace {

class JunitReport final : public GatheringReport {
 public:
  JunitReport(std::ostream& out, std::string workingDirectory, bool fragmentsAreErrors)
      : GatheringReport(std::move(workingDirectory), fragmentsAreErrors, false), out_(out) {}

  void Finish(const CheckTally&, const std::vector<std::string>*) override {
    const auto byPage = findings_.BrokenByPage();
    const auto& pages = findings_.pages();
    const auto& unopened = findings_.unopened();
    // Failures count pages, not links: three pages read, one of them with two broken links, and
    // one unopened document give tests 4, failures 1 and errors 1.
    std::string tests = std::to_string(pages.size() + unopened.size());
    std::string failures = std::to_string(byPage.size());
    std::string errors = std::to_string(unopened.size());
    std::string counts =
        Joined(" tests=\"", tests, "\" failures=\"", failures, "\" errors=\"", errors, "\"");
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<testsuites name=\"zarvinek-check\"" << counts << ">\n"
         << "<testsuite name=\"zarvinek-check\"" << counts << " skipped=\"0\">\n";
    const auto& verdicts = findings_.verdicts();
    std::size_t next = 0;  // into byPage, which is in the order of pages
    for (std::size_t page = 0; page < pages.size(); ++page) {
      std::string name = HtmlText(pages[page]);
      out_ << "<testcase name=\"" << name << "\" classname=\"links\" file=\"" << name << "\"";
      // Each group pairs a page's index with indexes into the verdicts. The end test must come
      // first, as byPage[next] does not exist past the last group; `next` moves on only after its
      // page is matched.
      if (next == byPage.size() || byPage[next].first != page) {
        out_ << "/>\n";
        continue;
      }
      out_ << ">\n";
      for (std::size_t i : byPage[next].second)
        WriteFailure(verdicts[i]);
      out_ << "</testcase>\n";
      ++next;
    }
    for (const auto& [path, message] : unopened) {
      std::string name = HtmlText(path);
      out_ << "<testcase name=\"" << name << "\" classname=\"links\" file=\"" << name
           << "\">\n<error type=\"unopened\" message=\"" << HtmlText(message) << "\"/>\n"
           << "</testcase>\n";
    }
    out_ << "</testsuite>\n</testsuites>\n";
    out_.flush();
  }

 private:
  void WriteFailure(const FoundVerdict& verdict) {
    // The place as compilers and editors write it: line, and column where
    // the run counted one.
    std::string place = std::to_string(verdict.line);
    std::string where = "line " + place;
    if (verdict.column > 0) {
      place.append(":").append(std::to_string(verdict.column));
      where.append(", column ").append(std::to_string(verdict.column));
    }
    std::string message = Joined(where, ": '", verdict.link, "' is broken (", verdict.reason, ")");
    if (!verdict.target.empty())
      message.append(": ").append(verdict.target);
    std::string escaped = HtmlText(message);
    out_ << "<failure type=\"" << HtmlText(verdict.reason) << "\" message=\"" << escaped << "\">"
         << HtmlText(verdict.document) << ':' << place << ": " << escaped << "</failure>\n";
  }

  std::ostream& out_;
};

}  // namespace

std::unique_ptr<MachineReport> MakeJunitReport(std::ostream& out, std::string workingDirectory,
                                               bool fragmentsAreErrors) {
  return std::make_unique<JunitReport>(out, std::move(workingDirectory), fragmentsAreErrors);
}

}  // namespace zarvinek
