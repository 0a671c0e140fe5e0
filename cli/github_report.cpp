/*
 * Writes broken links and unopened documents as workflow command lines while the run goes on,
 * keeping no verdicts. Both kinds go through one writer, which stops at a fixed number of lines
 * and from then on only counts. Finish turns that count into a closing notice, so it has to come
 * after the last verdict.
 */
#include "cli/github_report.h"

#include "cli/report_text.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

std::string Encoded(std::string_view text, bool property) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // '%' is encoded as well, so that a literal "%0A" in a link becomes "%250A" and is not
      // decoded into a line break.
      case '%':
        out += "%25";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      // In a property, ',' would start the next property and "::" would begin the message; within
      // the message neither has a meaning, so both stay readable there.
      case ':':
        out += property ? "%3A" : ":";
        break;
      case ',':
        out += property ? "%2C" : ",";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class GithubReport final : public MachineReport {
 public:
  GithubReport(std::ostream& out, std::string workingDirectory, bool fragmentsAreErrors)
      : out_(out),
        workingDirectory_(std::move(workingDirectory)),
        fragmentsAreErrors_(fragmentsAreErrors) {}

  void AddProcessedDocument(std::string_view) override {}
  void AddMessage(std::string_view) override {}
  void AddNote(std::string_view) override {}
  void AddFoundLink(std::string_view, std::int64_t, std::string_view, std::string_view,
                    std::string_view, std::string_view, std::string_view) override {}

  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    if (verdict.marker != VerdictMarker::kBroken)
      return;
    bool warning = IsBrokenFragment(verdict) && !fragmentsAreErrors_;
    std::string message =
        Joined("'", ReportText(verdict.link), "' is broken (", BrokenReason(verdict), ")");
    if (!verdict.target.empty())
      message.append(": ").append(ReportText(verdict.target));
    if (hint)
      message.append("; a file whose name differs only in case exists: ")
          .append(DisplayToUtf8(*hint));
    Annotate(warning ? "warning" : "error", verdict.document, verdict.line,
             warning ? "Broken fragment" : "Broken link", message, verdict.column,
             verdict.endColumn);
  }

  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    Annotate("error", path, 0, "Document not checked", DisplayToUtf8(text));
  }

  void Finish(const CheckTally&, const std::vector<std::string>*) override {
    if (leftOut_ == 0)
      return;
    // Written directly and not through Annotate, which at this point would only count it as one
    // more left out.
    out_ << "::notice title=" << WorkflowProperty("More broken links") << "::"
         << WorkflowMessage(Joined(std::to_string(leftOut_),
                                   " more broken links are not annotated, since GitHub shows only ",
                                   std::to_string(kMaxAnnotations),
                                   " annotations of a step; the log lists them all"))
         << '\n';
    out_.flush();
  }

 private:
  void Annotate(std::string_view level, std::string_view document, std::int64_t line,
                std::string_view title, const std::string& message, std::uint32_t column = 0,
                std::uint32_t endColumn = 0) {
    // Errors and warnings share the one limit, first come, first written: the 51st call writes
    // nothing and makes leftOut_ 1.
    if (written_ == kMaxAnnotations) {
      ++leftOut_;
      return;
    }
    ++written_;
    out_ << "::" << level
         << " file=" << WorkflowProperty(PathForReport(document, workingDirectory_));
    if (line > 0)
      out_ << ",line=" << line;
    // Columns as GitHub counts them, in UTF-16 code units from 1.
    if (line > 0 && column > 0) {
      out_ << ",col=" << column;
      if (endColumn > 0)
        out_ << ",endColumn=" << endColumn;
    }
    out_ << ",title=" << WorkflowProperty(title) << "::" << WorkflowMessage(message) << '\n';
    out_.flush();
  }

  std::ostream& out_;
  std::string workingDirectory_;
  bool fragmentsAreErrors_;
  int written_ = 0;
  std::int64_t leftOut_ = 0;
};

}  // namespace

std::string WorkflowMessage(std::string_view text) {
  return Encoded(text, false);
}

std::string WorkflowProperty(std::string_view text) {
  return Encoded(text, true);
}

// The report keeps a reference to `out`, so the stream must outlive it.
std::unique_ptr<MachineReport> MakeGithubReport(std::ostream& out, std::string workingDirectory,
                                                bool fragmentsAreErrors) {
  return std::make_unique<GithubReport>(out, std::move(workingDirectory), fragmentsAreErrors);
}

}  // namespace zarvinek
