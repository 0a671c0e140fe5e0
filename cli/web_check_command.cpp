/*
 * Runs the check of a site's pages, from the parsed command line to the exit status. The command
 * checks its arguments, opens the outputs and reports, and then lets the web run call back into a
 * host, which turns verdicts, found links and messages into terminal text, result lines and report
 * entries. External links met on the way are queued in the host and checked after the local ones
 * are reported, and both phases count into one tally. Orphans, groups, summary and statistics
 * follow once that tally is complete.
 */
#include "cli/web_check_command.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/broken_summary.h"
#include "cli/case_hint.h"
#include "cli/external_links.h"
#include "cli/language.h"
#include "cli/machine_report.h"
#include "cli/orphan_files.h"
#include "cli/output_files.h"
#include "cli/progress_line.h"
#include "cli/run_output.h"
#include "cli/run_reports.h"
#include "cli/signal_catcher.h"
#include "cli/terminal_text.h"
#include "cli/verdict_reason.h"
#include "engine/option_boxes.h"
#include "engine/web/web_run.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/open_file_limit.h"
#include "platform/system_resources.h"

namespace zarvinek {
namespace {

// A message before or after the run, its names read as in every other
// message (bytes that are not UTF-8 as code page 1250, control bytes
// escaped).
void PrintError(std::ostream& err, std::string_view text) {
  err << kProgram;
  WriteEscaped(err, DisplayToUtf8(text));
  err << '\n';
}

bool Has(const CommandLine& commandLine, int box) {
  return commandLine.checkedBoxes.count(box) != 0;
}

web::WebCheckOptions OptionsOf(const CommandLine& commandLine) {
  web::WebCheckOptions options;
  options.files = commandLine.files;
  options.followLinks = Has(commandLine, kBoxFollowLinks);
  // The depth text counts only when its box is checked; otherwise the limit keeps the default that
  // WebCheckOptions gives it.
  if (Has(commandLine, kBoxDepthLimit))
    options.depthLimit = WebDepthLimit(commandLine.depthText);
  options.rootDirectory = commandLine.rootDirectory;
  // An empty list means that the user named no index files, so the defaults in the options stay
  // instead of being replaced by nothing.
  if (!commandLine.indexFiles.empty())
    options.indexFiles = commandLine.indexFiles;
  options.fallbackExtensions = commandLine.fallbackExtensions;
  options.siteUrl = commandLine.siteUrl;
  options.remaps = commandLine.remaps;
  options.showUnchecked = Has(commandLine, kBoxUnchecked);
  options.showOk = Has(commandLine, kBoxOk);
  options.showSameDocument = Has(commandLine, kBoxSameDocument);
  options.showDepth = Has(commandLine, kBoxShowDepth);
  options.listProcessedFiles = Has(commandLine, kBoxProcessedFiles);
  options.dump = commandLine.dump;
  // Only the reports show them.
  options.columns = commandLine.format != ReportFormat::kText || !commandLine.reports.empty();
  options.checkFragments = !commandLine.noFragments;
  options.excludeLinks = commandLine.excludeLinks;
  options.excludePaths = commandLine.excludePaths;
  return options;
}

// The switch has no default, so that a compiler can warn when a kind is added without a name. A
// value outside the enum falls through to an empty name.
std::string_view KindName(web::LinkKind kind) {
  switch (kind) {
    case web::LinkKind::kExternal:
      return "external";
    case web::LinkKind::kSameDocument:
      return "same document";
    case web::LinkKind::kLocal:
      return "local";
    case web::LinkKind::kRootRelative:
      return "from the root";
    case web::LinkKind::kDecodedSeparator:
      return "decoded separator";
  }
  return {};
}

// A web run on the terminal: result lines (or the report of --format) to
// `out`, messages to `err`, a progress line there on a terminal.
class WebTerminalHost final : public web::WebRunHost {
 public:
  WebTerminalHost(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                  const TerminalInfo& terminal, TextWriter* resultFile, MachineReport* report,
                  FileSystem& files, ExternalLinks* external, const OutputFiles& outputs)
      : commandLine_(commandLine),
        output_(commandLine, out, err, terminal, resultFile, report, files, outputs),
        caseHints_(files),
        summary_(commandLine.groupBy == GroupBy::kTarget),
        external_(external) {
    // ColourWanted looks only at whether this text is empty, so "1" does for any noColor that is
    // set.
    colour_.on = ColourWanted(commandLine.colour, terminal.outIsTerminal,
                              terminal.noColor ? "1" : nullptr, terminal.term.c_str());
  }

  void AddResultLine(std::string_view line) override { output_.AddResultLine(line); }

  // A verdict's line says on the terminal why, unless the link is ok; with
  // --group-by it waits for its group, and a broken one is kept for the
  // summary.
  void AddVerdictLine(std::string_view line, const LinkVerdict& verdict) override {
    // With a report on standard output there is no line for a person to read, so the case lookup,
    // the remark and the collecting for the summary are all skipped.
    if (output_.ReportTakesStandardOutput())
      return output_.AddResultLine(line);
    std::string hint;
    // The copy is changed, not the verdict. The hint is declared beside it and lives as long,
    // because the copy's detail is set from it.
    LinkVerdict shown = verdict;
    if (verdict.reason == Reason::kMissing) {
      // If Find returns img/logo.png, the remark becomes "exists as img/logo.png (case differs)"
      // instead of "missing: ...". Only the reason and its detail change; the marker stays, so the
      // link is still broken.
      if (std::optional<std::string> found = caseHints_.Find(verdict.target)) {
        hint = std::move(*found);
        shown.reason = Reason::kCaseDiffers;
        shown.reasonDetail = hint;
      }
    }
    std::string reason = shown.reason == Reason::kNone ? std::string() : ReasonText(shown);
    bool broken = verdict.marker == VerdictMarker::kBroken;
    // Grouping by target draws its lines from the same collection as the summary, so broken links
    // are added for it even under SummaryWhen::kNever.
    if (broken &&
        (commandLine_.summary != SummaryWhen::kNever || commandLine_.groupBy == GroupBy::kTarget))
      summary_.Add(shown);
    switch (commandLine_.groupBy) {
      case GroupBy::kTarget:
        // The line is passed on without a shown form, because WriteByTarget gives the broken links
        // at the end. Links that are not broken leave the switch and are shown at once, as without
        // grouping.
        if (broken)
          return output_.AddResultLineShown(line, nullptr);
        break;
      case GroupBy::kPage:
        PageBlock(verdict.document)
            .append("  ")
            .append(Marked(verdict.marker, std::string(1, static_cast<char>(verdict.marker))))
            .append(" (")
            .append(std::to_string(verdict.line))
            .append("): ")
            .append(Escaped(verdict.link))
            .append(Remark(reason))
            .push_back('\n');
        return output_.AddResultLineShown(line, nullptr);
      case GroupBy::kNone:
        break;
    }
    // The marker stands after the depth, if any, which holds digits only.
    std::size_t marker = line.find(static_cast<char>(verdict.marker));
    // The line is cut at its marker and each part escaped before colour is added: a colour code
    // starts with ESC, and escaping the joined text would print it as "\x1b". The line has to hold
    // the marker, since substr throws for a position past the end.
    shownLine_ = Escaped(line.substr(0, marker));
    shownLine_.append(Marked(verdict.marker, line.substr(marker, 1)));
    shownLine_.append(Escaped(line.substr(marker + 1))).append(Remark(reason));
    output_.AddResultLineShown(line, &shownLine_);
  }

  /// The result lines that waited for their groups, and the summary, as
  /// --group-by and --summary ask; nothing for a report.
  void WriteGroupsAndSummary(const CheckTally& tally) {
    if (output_.ReportTakesStandardOutput() || commandLine_.dump)
      return;
    // With kAuto the summary appears only when at least one broken link was collected; with
    // kAlways it appears even when there was none.
    bool wanted = commandLine_.summary == SummaryWhen::kAlways ||
                  (commandLine_.summary == SummaryWhen::kAuto && !summary_.empty());
    std::ostream* text = output_.TextOut();
    if (text == nullptr)
      return;
    if (commandLine_.groupBy == GroupBy::kTarget)
      summary_.WriteByTarget(*text, colour_);
    // Without --group-by page nothing fills pages_ and the loop writes nothing. The page's name is
    // escaped only here, while its lines were escaped and coloured when they were added and must
    // not be escaped again.
    for (const auto& [page, lines] : pages_)
      *text << colour_.Bold(Escaped(page)) << '\n' << lines;
    if (wanted)
      summary_.Write(*text, tally.documentsProcessed, colour_);
  }

  void OnDocumentStarted(std::string_view path, const CheckTally& tally,
                         Count documentsKnown) override {
    output_.DocumentStarted(path, tally);
    // Kept because a verdict brings a tally but not this number, and the progress drawn between
    // documents and during the external check needs it.
    documentsKnown_ = documentsKnown;
    UpdateProgress(tally);
  }

  void OnVerdict(const LinkVerdict& verdict, const CheckTally& tally) override {
    // True only for a verdict that comes from a file on disk: an external one carries its answer,
    // and a link that was not checked has neither of the two markers. Such targets are compared
    // with the outputs and, on request, kept for the search for orphans.
    const bool localTarget =
        verdict.external == nullptr &&
        (verdict.marker == VerdictMarker::kOk || verdict.marker == VerdictMarker::kBroken);
    if (localTarget)
      output_.TargetMet(verdict.target, tally);
    // Only a verdict marked as listed reaches the report. The target and the progress below are
    // noted whether it is listed or not.
    if (output_.report() != nullptr && verdict.listed) {
      std::optional<std::string> hint;
      LinkVerdict reported = verdict;
      if (verdict.reason == Reason::kMissing) {
        // AddVerdictLine changes a copy of its own, so the case hint is looked up here again for
        // the report. The report gets the changed reason and the hint itself, which is empty when
        // nothing was found.
        hint = caseHints_.Find(verdict.target);
        if (hint) {
          reported.reason = Reason::kCaseDiffers;
          reported.reasonDetail = *hint;
        }
      }
      output_.BeforeOutput();
      output_.report()->AddVerdict(reported, hint);
    }
    if (localTarget && commandLine_.orphansDirectory)
      output_.AddTestedTarget(verdict.target);
    UpdateProgress(tally);
  }

  void OnLinkFound(const web::FoundLink& link) override {
    output_.BeforeOutput();
    if (output_.report() != nullptr) {
      output_.report()->AddFoundLink(link.document, link.line, link.element, link.attribute,
                                     link.value, KindName(link.kind), link.decoded);
      // With the report in a file, the link goes both there and to the result lines; with the
      // report on standard output, the text line is left out.
      if (output_.ReportTakesStandardOutput())
        return;
    }
    // DOCUMENT (LINE): ELEMENT ATTRIBUTE: VALUE -> KIND DECODED
    std::string line(link.document);
    line.append(" (").append(std::to_string(link.line)).append("): ");
    line.append(link.element).append(" ").append(link.attribute).append(": ");
    line.append(link.value).append(" -> ").append(KindName(link.kind));
    // A local link gets the blank even when its decoded text is empty, so its line then ends in
    // "-> local ". Other kinds end right after their name when there is nothing decoded.
    if (!link.decoded.empty() || link.kind == web::LinkKind::kLocal)
      line.append(" ").append(link.decoded);
    AddResultLine(line);
  }

  // The return value says who reports the link: true when this host has queued it for
  // CheckExternalLinks, false when it stays with the run. It is false for every link when external
  // checking is off.
  bool TakeExternalLink(const web::ExternalLinkFound& link) override {
    if (external_ == nullptr)
      return false;
    std::string url = external_->UrlToCheck(link.url);
    if (url.empty())
      return false;  // not asked: it stays ':'
    // The texts are copied, because the check happens only after the run has ended and the views
    // in the found link need not live that long.
    externalLinks_.push_back({std::string(link.document), link.depth, link.line, link.column,
                              link.endColumn, std::string(link.value)});
    // The number handed over is the link's index: the first gets 0, the third gets 2. CheckAll
    // gives it back as checked.link, so nothing may be removed from or moved within externalLinks_
    // before then.
    external_->Add(externalLinks_.size() - 1, std::move(url), std::string(link.fragment),
                   link.hasFragment);
    return true;
  }

  /// Checks the external links that the run left to the host, and reports
  /// each as the run reports its links, counted in `tally`. Returns the
  /// signal that interrupted the check, or 0.
  int CheckExternalLinks(const web::WebCheckOptions& options, CheckTally& tally) {
    if (external_ == nullptr || external_->size() == 0)
      return 0;
    std::string line;
    // Three callbacks follow: one for progress figures, one for each link's verdict and one for
    // messages, which come in English and as shown. What CheckAll returns is passed on as the
    // signal.
    return external_->CheckAll(
        [&](const web::ExternalProgress& figures) {
          // The tally's figures are drawn along with the external ones, so the line keeps the
          // documents and links already counted while the servers answer.
          if (ProgressLine* progress = output_.DueProgress()) {
            ProgressStatus status{tally.documentsProcessed, documentsKnown_, tally.LinksFound(),
                                  tally.brokenCount};
            status.externalUrls = figures.total;
            status.externalDone = figures.done;
            status.externalInFlight = figures.inFlight;
            status.externalFailed = figures.failed;
            progress->Draw(status);
          }
        },
        [&](const ExternalLinkVerdict& checked) {
          const PendingExternalLink& link = externalLinks_[checked.link];
          const web::ExternalResult& result = *checked.result;
          ExternalAnswer answer{result.status, result.finalUrl, result.fromCache};
          // Unchecked is asked first and wins whatever ok says, so a link that was not checked is
          // never marked as broken.
          VerdictMarker marker = checked.unchecked ? VerdictMarker::kUnchecked
                                 : checked.ok      ? VerdictMarker::kOk
                                                   : VerdictMarker::kBroken;
          LinkVerdict verdict{marker,    false,      link.document, link.depth,
                              link.line, link.value, checked.url};
          verdict.column = link.column;
          verdict.endColumn = link.endColumn;
          // The order decides which reason is told: a missing fragment goes before a note that it
          // was not checked, and both go before the cause found for the URL itself. A missing
          // fragment sets no detail, so its remark suggests no other id.
          if (checked.fragmentMissing) {
            verdict.reason = Reason::kFragment;
          } else if (!checked.fragmentNote.empty()) {
            verdict.reason = Reason::kFragmentNotChecked;
            verdict.reasonDetail = checked.fragmentNote;
          } else {
            verdict.reason = result.cause;
            verdict.reasonDetail = result.reason;
          }
          // The answer lives only until this callback returns, so nothing that receives the
          // verdict may keep the pointer.
          verdict.external = &answer;
          // The host passes itself, so the verdict comes back through the callbacks that serve
          // local links. There the external answer just set keeps the URL from being taken for a
          // file on disk.
          web::ReportWebVerdict(options, verdict, tally, *this, line);
          if (!checked.fragmentNote.empty()) {
            // A '*' that says nothing of its fragment would pass for a
            // fragment found.
            std::string place =
                link.document + " (" + std::to_string(link.line) + "): " + link.value + ": ";
            // The place stands before both forms of the text, the English one and the one shown.
            // The true marks it as a note, as in OnNote.
            output_.Message(place + std::string(checked.fragmentNote), true,
                            place + std::string(checked.fragmentNoteShown));
          }
        },
        [&](std::string_view english, std::string_view shown) {
          output_.Message(english, false, shown);
        });
  }

  // The reports' texts stay English, for the machines that read them.
  void OnDocumentNotOpened(std::string_view path, const MessageText& message) override {
    if (output_.report() != nullptr)
      output_.report()->AddUnopenedDocument(path, message.English());
    output_.Message(message.English(), false, TranslatedMessage(message));
  }

  void OnMessage(const MessageText& message) override {
    output_.Message(message.English(), false, TranslatedMessage(message));
  }
  void OnNote(const MessageText& message) override {
    output_.Message(message.English(), true, TranslatedMessage(message));
  }

  RunOutput& output() { return output_; }

 private:
  std::string Marked(VerdictMarker marker, std::string_view text) const {
    return marker == VerdictMarker::kBroken ? colour_.Red(text) : std::string(text);
  }

  // The reason is escaped before the colour is added, as in the shown line. An empty reason gives
  // no separator either, so the line of a good link ends at the link.
  std::string Remark(const std::string& reason) const {
    if (reason.empty())
      return {};
    return colour_.Dim(std::string(kReasonSeparator) + Escaped(reason));
  }

  // The lines of `page` under --group-by page, in the order pages are met.
  std::string& PageBlock(std::string_view page) {
    // A new page gets the index that its entry is about to take in pages_, so the entry must
    // follow at once: with two pages held, the third gets 2. A known page keeps its index. The
    // reference returned holds only until another page is added, which may move the entries.
    auto [at, added] = pageIndex_.try_emplace(std::string(page), pages_.size());
    if (added)
      pages_.emplace_back(std::string(page), std::string());
    return pages_[at->second].second;
  }

  void UpdateProgress(const CheckTally& tally) {
    // The tally is noted at every call, while the line is drawn only when the output says that it
    // is due.
    output_.NoteTally(tally);
    if (ProgressLine* progress = output_.DueProgress()) {
      progress->Draw(
          {tally.documentsProcessed, documentsKnown_, tally.LinksFound(), tally.brokenCount});
    }
  }

  const CommandLine& commandLine_;
  RunOutput output_;
  CaseHintFinder caseHints_;
  TerminalColour colour_;
  BrokenSummary summary_;
  // Each page with its finished lines. The vector keeps the order in which pages were met, which
  // the unordered pageIndex_ cannot; that map only finds a page's position here.
  std::vector<std::pair<std::string, std::string>> pages_;
  std::unordered_map<std::string, std::size_t> pageIndex_;
  // A member rather than a local, so that its storage can serve one line after another.
  std::string shownLine_;
  Count documentsKnown_ = 0;
  // The external links taken over from the run, by the number that
  // ExternalLinks reports them with.
  struct PendingExternalLink {
    std::string document;
    Depth depth;
    web::WebLine line;
    web::WebColumn column;
    web::WebColumn endColumn;
    std::string value;
  };
  // Not owned, and null when external links are not checked. The command's unique_ptr is declared
  // before the host and so outlives it.
  ExternalLinks* external_;
  std::vector<PendingExternalLink> externalLinks_;
};

// The files below --orphans DIR that the run never met: neither a document
// read nor a target tested, nor the program's own output or cache.
std::vector<std::string> CollectOrphans(const CommandLine& commandLine, WebTerminalHost& host,
                                        const std::vector<std::string>& documents,
                                        FileSystem& files) {
  MetPaths met(files, true);
  for (const std::string& path : documents)
    met.Add(path);
  if (!commandLine.external.cachePath.empty())
    met.Add(commandLine.external.cachePath);
  // The output collected the tested targets during the run, and met adds the documents and the
  // cache. This therefore has to wait until the run is over, or files met later would count as
  // orphans.
  std::vector<std::string> orphans = host.output().Orphans(met);
  // Documents left out of the run are no orphans of it either.
  std::erase_if(orphans,
                [&](const std::string& path) { return commandLine.excludePaths.Matches(path); });
  return orphans;
}

}  // namespace

// The order matters: arguments are checked first, then clashes between pages and outputs, and only
// then are files created. A command line refused by the early checks thus leaves an existing
// result file as it was.
int RunWebCheckCommand(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                       const TerminalInfo& terminal, FileSystem& files) {
  if (commandLine.files.empty()) {
    err << kProgram
        << Translated("no FILE given: name the pages, or the directory of the site, to check")
        << '\n';
    return kExitTrouble;
  }
  if (commandLine.orphansDirectory && !files.IsDirectory(*commandLine.orphansDirectory)) {
    PrintError(
        err, TranslatedText("--orphans: '%s' is not a directory", {*commandLine.orphansDirectory}));
    return kExitTrouble;
  }
  if (commandLine.rootDirectory && !files.IsDirectory(*commandLine.rootDirectory)) {
    PrintError(err,
               TranslatedText("--root-dir: '%s' is not a directory", {*commandLine.rootDirectory}));
    return kExitTrouble;
  }
  // The site URL must map to some directory. A root directory will do, and so will a single
  // directory among several FILEs, since none_of is false as soon as it finds one.
  if (commandLine.siteUrl && !commandLine.rootDirectory &&
      std::none_of(commandLine.files.begin(), commandLine.files.end(),
                   [&](const std::string& file) { return files.IsDirectory(file); })) {
    PrintError(err, Translated("--site-url needs the site's directory: give --root-dir DIR, or "
                               "the directory as a FILE"));
    return kExitTrouble;
  }

  // A page given as FILE that is an output is refused before anything is
  // written; the pages found below a directory, when each is met.
  std::vector<std::string_view> starts(commandLine.files.begin(), commandLine.files.end());
  OutputFiles outputs;
  MessageText refusal;
  const std::vector<std::string> reportPaths = ReportFilePaths(commandLine);
  if (!outputs.Find(files, StandardOutputFile(terminal), commandLine.outputPath, starts, refusal,
                    reportPaths)) {
    PrintError(err, TranslatedMessage(refusal));
    return kExitTrouble;
  }
  TextWriter resultFile;
  // Without an output path the writer is never created, and the host and EndRun get null in its
  // place.
  if (commandLine.outputPath && !resultFile.Create(*commandLine.outputPath)) {
    PrintError(err, WriterError(resultFile));
    return kExitTrouble;
  }
  std::unique_ptr<ExternalLinks> external;
  if (commandLine.external.enabled) {
    std::string error;
    external = ExternalLinks::Make(commandLine.external, error);
    if (external == nullptr) {  // the command line checked the pattern
      err << kProgram << error << '\n';
      return kExitTrouble;
    }
  }
  RunReports reports;
  std::string reportError;
  // This comes before the host is made, because the host's constructor takes the report that is
  // opened here.
  if (!reports.Open(commandLine, out, files, reportError)) {
    PrintMessage(out, err, reportError);
    return kExitTrouble;
  }
  // The host keeps references and pointers to what is declared above, such as the external links,
  // so it must stay below them and be destroyed first.
  WebTerminalHost host(commandLine, out, err, terminal,
                       commandLine.outputPath ? &resultFile : nullptr, reports.report(), files,
                       external.get(), outputs);
  host.output().AttachReportFiles(reports);
  const web::WebCheckOptions options = OptionsOf(commandLine);
  web::WebRunResult result;
  // The callback returns nothing to go on, or an exit status to stop. A stop returns at once, so
  // no orphans, groups, summary or statistics are written for a run that was cut short.
  if (std::optional<int> stopped = RunWithinOutputs(host.output(), [&]() -> std::optional<int> {
        // Zero jobs means that no number was given, and the run finds its own. A given number
        // first goes through the limit on open files.
        result = web::RunWebCheck(
            options, files, host,
            commandLine.jobs != 0 ? JobsWithinOpenFileLimit(commandLine.jobs) : kJobsAsTheRunFinds);
        // The local links are all reported; now those that wait on servers.
        if (int signal = host.CheckExternalLinks(options, result.tally)) {
          // What was learnt is kept; the result file and the old cache stay
          // as they were, and main ends the process by the signal.
          SetInterruptingSignal(signal);
          // The signal can be read back from the status: SIGINT, 2 on POSIX systems, gives
          // kExitInterrupted + 2.
          return kExitInterrupted + signal;
        }
        return std::nullopt;
      })) {
    return *stopped;
  }

  const CheckTally& tally = result.tally;
  // The last argument explains a run that checked nothing. If starting pages were excluded, it
  // names the option; otherwise it says that the directories hold no page.
  int status = StatusOfRun(
      host.output(), tally, result.documentsNotOpened,
      result.startingDocumentsExcluded > 0
          ? MessageToTranslate("nothing was checked: --exclude-path matches every page given")
          : MessageToTranslate(
                "nothing was checked: no page (.html, .htm, .xhtml) below the directories given"));
  // Empty when --orphans was not given, which is not the same as a search that found none: EndRun
  // gets null for the first and a pointer to an empty list for the second.
  std::optional<std::vector<std::string>> orphans;
  if (commandLine.orphansDirectory)
    orphans = CollectOrphans(commandLine, host, result.documents, files);
  host.WriteGroupsAndSummary(tally);
  std::string statistics;
  if (Has(commandLine, kBoxStatistics) && !commandLine.dump)
    statistics = StatisticsText(tally, true);
  // EndRun takes the status so far and returns the one to go on with, so a failure at the end can
  // still change it.
  status = EndRun(host.output(), status, tally, orphans ? &*orphans : nullptr, statistics,
                  commandLine.outputPath ? &resultFile : nullptr, out, err);
  // The message was given when the cache was to be written.
  if (external != nullptr && external->CacheFailed())
    status = kExitTrouble;
  return status;
}

}  // namespace zarvinek
