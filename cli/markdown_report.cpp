/*
 * Builds a Markdown summary of a run's broken links and unopened documents in memory and writes it
 * to the stream in one go at the end. The base class gathers the findings while the run goes on;
 * `Finish` then adds the sections to one text in a fixed order. Rows, page blocks and document
 * lines pass a size check first, and those refused are only counted. Names and messages are
 * escaped for the place they land in, Markdown or raw HTML.
 */
#include "cli/markdown_report.h"

#include "cli/html_text.h"
#include "cli/report_text.h"
#include "cli/run_findings.h"

namespace zarvinek {
namespace {

// A name for the one line of a <summary>: a line break there could end the
// HTML block early.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t')
      c = ' ';
  }
  return text;
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 lines".
std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
  return Joined(std::to_string(count), " ", count == 1 ? one : many);
}

class MarkdownReport final : public GatheringReport {
 public:
  MarkdownReport(std::ostream& out, std::string workingDirectory, bool fragmentsAreErrors)
      : GatheringReport(std::move(workingDirectory), fragmentsAreErrors, false), out_(out) {}

  // The orphan list is ignored here. The note on what was left out must come after all sections,
  // since each of them can still raise `leftOut_`.
  void Finish(const CheckTally& tally, const std::vector<std::string>*) override {
    WriteTotals(tally);
    WriteTargets();
    WritePages();
    WriteUnopened();
    if (leftOut_ > 0) {
      text_.append("\n").append(Plural(leftOut_, "line", "lines"));
      text_.append(
          " of this report were left out: a step summary holds at most 1 MiB. The log "
          "lists every broken link.\n");
    }
    out_ << text_;
    out_.flush();
  }

 private:
  // Appends a line unless the summary would grow too long for GitHub.
  bool Room(std::size_t more) {
    // The caller appends the piece itself on true. The 400 bytes are kept back for the headings
    // and the closing note, which are added without asking. With 999,000 bytes held, a piece of
    // 600 still fits and one of 601 does not. A refusal counts once, even for a whole page block,
    // and a shorter piece may still fit later.
    if (text_.size() + more + 400 > kMaxStepSummaryBytes) {
      ++leftOut_;
      return false;
    }
    return true;
  }

  void WriteTotals(const CheckTally& tally) {
    std::int64_t broken = findings_.brokenLinks();
    text_ += "## Link check: ";
    if (broken == 0)
      text_ += "no broken links\n\n";
    else
      text_ += Plural(broken, "broken link", "broken links") + "\n\n";
    text_ += "| Pages checked | Links found | Ok | Broken | Not checked |\n";
    text_ += "|---:|---:|---:|---:|---:|\n";
    text_ += Joined("| ", std::to_string(tally.documentsProcessed), " | ",
                    std::to_string(tally.LinksFound()), " | ", std::to_string(tally.okCount), " | ",
                    std::to_string(tally.brokenCount), " | ", std::to_string(tally.uncheckedCount),
                    " |\n");
  }

  void WriteTargets() {
    std::vector<BrokenTarget> targets = findings_.BrokenTargets();
    if (targets.empty())
      return;
    text_ += "\n### Broken targets\n\n| Target | Reason | Links | Pages |\n|---|---|---:|---:|\n";
    for (const BrokenTarget& target : targets) {
      std::string row =
          Joined("| ", MarkdownText(target.name), " | ", MarkdownText(target.reason), " | ",
                 std::to_string(target.links.size()), " | ", std::to_string(target.pages), " |\n");
      if (Room(row.size()))
        text_ += row;
    }
  }

  void WritePages() {
    auto byPage = findings_.BrokenByPage();
    if (byPage.empty())
      return;
    text_ += "\n### Broken links by page\n";
    const auto& verdicts = findings_.verdicts();
    // `page` is an index into `pages()`, and `links` holds indexes into `verdicts`.
    for (const auto& [page, links] : byPage) {
      // A <details> block is raw HTML up to the blank line after its
      // summary; the list in it is Markdown again.
      std::string block =
          Joined("\n<details>\n<summary>", HtmlText(OneLine(findings_.pages()[page])), ": ",
                 Plural(static_cast<std::int64_t>(links.size()), "broken link", "broken links"),
                 "</summary>\n\n");
      for (std::size_t i : links) {
        const FoundVerdict& verdict = verdicts[i];
        block += Joined("- line ", std::to_string(verdict.line), ": ", MarkdownText(verdict.link),
                        " \u2014 ", MarkdownText(verdict.reason));
        if (!verdict.target.empty() && verdict.target != verdict.link)
          block += Joined(" (", MarkdownText(verdict.target), ")");
        block += "\n";
      }
      block += "\n</details>\n";
      // The block is added whole or not at all, so that a <details> is never left unclosed.
      if (Room(block.size()))
        text_ += block;
    }
  }

  void WriteUnopened() {
    if (findings_.unopened().empty())
      return;
    text_ += "\n### Documents not checked\n\n";
    for (const auto& [path, message] : findings_.unopened()) {
      std::string line = Joined("- ", MarkdownText(path), ": ", MarkdownText(message), "\n");
      if (Room(line.size()))
        text_ += line;
    }
  }

  std::ostream& out_;
  std::string text_;
  std::int64_t leftOut_ = 0;
};

}  // namespace

std::string MarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    // A line break would end a table row or list item early, so it becomes a space too.
    if (byte < 0x20 || byte == 0x7F)
      out += ' ';
    else if ((byte >= '!' && byte <= '/') || (byte >= ':' && byte <= '@') ||
             (byte >= '[' && byte <= '`') || (byte >= '{' && byte <= '~'))
      out.append(1, '\\').append(1, c);
    else
      out += c;
  }
  return out;
}

std::unique_ptr<MachineReport> MakeMarkdownReport(std::ostream& out, std::string workingDirectory,
                                                  bool fragmentsAreErrors) {
  return std::make_unique<MarkdownReport>(out, std::move(workingDirectory), fragmentsAreErrors);
}

}  // namespace zarvinek
