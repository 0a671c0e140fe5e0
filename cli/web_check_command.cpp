#include "cli/web_check_command.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/case_hint.h"
#include "cli/external_links.h"
#include "cli/machine_report.h"
#include "cli/orphan_files.h"
#include "cli/output_files.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/option_boxes.h"
#include "engine/web/web_run.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace zarvinek {
namespace {

constexpr std::string_view kProgram = "zarvinek-check: ";

bool Has(const CommandLine& commandLine, int box) {
  return commandLine.checkedBoxes.count(box) != 0;
}

web::WebCheckOptions OptionsOf(const CommandLine& commandLine) {
  web::WebCheckOptions options;
  options.files = commandLine.files;
  options.followLinks = Has(commandLine, kBoxFollowLinks);
  if (Has(commandLine, kBoxDepthLimit))
    options.depthLimit = WebDepthLimit(commandLine.depthText);
  options.rootDirectory = commandLine.rootDirectory;
  if (!commandLine.indexFiles.empty())
    options.indexFiles = commandLine.indexFiles;
  options.showUnchecked = Has(commandLine, kBoxUnchecked);
  options.showOk = Has(commandLine, kBoxOk);
  options.showSameDocument = Has(commandLine, kBoxSameDocument);
  options.showDepth = Has(commandLine, kBoxShowDepth);
  options.listProcessedFiles = Has(commandLine, kBoxProcessedFiles);
  options.dump = commandLine.dump;
  options.checkFragments = !commandLine.noFragments;
  options.excludeLinks = commandLine.excludeLinks;
  options.excludePaths = commandLine.excludePaths;
  return options;
}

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
        out_(out),
        err_(err),
        terminal_(terminal),
        resultFile_(resultFile),
        report_(report),
        files_(files),
        outputs_(outputs),
        caseHints_(files),
        external_(external) {
    if (terminal.errIsTerminal && !commandLine.quiet)
      progress_.emplace(err, terminal.columns, terminal.outIsTerminal ? &out : nullptr);
  }

  void AddResultLine(std::string_view line) override {
    if (report_ == nullptr) {
      BeforeOutput();
      WriteEscaped(out_, line);
      out_.put('\n');
    }
    if (resultFile_ != nullptr) {
      resultFile_->Write(line);
      resultFile_->Write("\n");
    }
  }

  void OnDocumentStarted(std::string_view path, const CheckTally& tally,
                         Count documentsKnown) override {
    // Before the document is read: a page of the site may be an output.
    if (const OutputFiles::Output* output = outputs_.Of(files_, path))
      throw DocumentIsAnOutput{OutputIsDocument(*output, path) + ": the run stopped there", tally};
    if (report_ != nullptr && Has(commandLine_, kBoxProcessedFiles)) {
      BeforeOutput();
      report_->AddProcessedDocument(path);
    }
    documentsKnown_ = documentsKnown;
    UpdateProgress(tally);
  }

  void OnVerdict(const LinkVerdict& verdict, const CheckTally& tally) override {
    if (report_ != nullptr && verdict.listed) {
      std::optional<std::string> hint;
      LinkVerdict reported = verdict;
      if (verdict.reason == web::kReasonMissing) {
        hint = caseHints_.Find(verdict.target);
        if (hint)
          reported.reason = "case hint";
      }
      BeforeOutput();
      report_->AddVerdict(reported, hint);
    }
    if (commandLine_.orphansDirectory && verdict.external == nullptr &&
        (verdict.marker == VerdictMarker::kOk || verdict.marker == VerdictMarker::kBroken)) {
      targetKey_.assign(verdict.target);  // reused: no allocation for a target met before
      if (testedTargets_.count(targetKey_) == 0)
        testedTargets_.insert(targetKey_);
    }
    UpdateProgress(tally);
  }

  void OnLinkFound(const web::FoundLink& link) override {
    BeforeOutput();
    if (report_ != nullptr) {
      report_->AddFoundLink(link.document, link.line, link.element, link.attribute, link.value,
                            KindName(link.kind), link.decoded);
      return;
    }
    // DOCUMENT (LINE): ELEMENT ATTRIBUTE: VALUE -> KIND DECODED
    std::string line(link.document);
    line.append(" (").append(std::to_string(link.line)).append("): ");
    line.append(link.element).append(" ").append(link.attribute).append(": ");
    line.append(link.value).append(" -> ").append(KindName(link.kind));
    if (!link.decoded.empty() || link.kind == web::LinkKind::kLocal)
      line.append(" ").append(link.decoded);
    AddResultLine(line);
  }

  bool TakeExternalLink(const web::ExternalLinkFound& link) override {
    if (external_ == nullptr)
      return false;
    std::string url = external_->UrlToCheck(link.url);
    if (url.empty())
      return false;  // not asked: it stays ':'
    externalLinks_.push_back(
        {std::string(link.document), link.depth, link.line, std::string(link.value)});
    external_->Add(externalLinks_.size() - 1, std::move(url), std::string(link.fragment),
                   link.hasFragment);
    return true;
  }

  /// Checks the external links that the run left to the host, and reports
  /// each as the run reports its links, counted in `tally`.
  void CheckExternalLinks(const web::WebCheckOptions& options, CheckTally& tally) {
    if (external_ == nullptr || external_->size() == 0)
      return;
    std::string line;
    external_->CheckAll(
        [&](const web::ExternalProgress& figures) {
          if (progress_ && progress_->Due()) {
            ProgressStatus status{tally.documentsProcessed, documentsKnown_, tally.LinksFound(),
                                  tally.brokenCount};
            status.externalUrls = figures.total;
            status.externalDone = figures.done;
            status.externalInFlight = figures.inFlight;
            status.externalFailed = figures.failed;
            progress_->Draw(status);
          }
        },
        [&](const ExternalLinkVerdict& checked) {
          const PendingExternalLink& link = externalLinks_[checked.link];
          const web::ExternalResult& result = *checked.result;
          ExternalAnswer answer{result.status, result.finalUrl, result.fromCache};
          LinkVerdict verdict{checked.ok ? VerdictMarker::kOk : VerdictMarker::kBroken,
                              false,
                              link.document,
                              link.depth,
                              link.line,
                              link.value,
                              checked.url};
          verdict.reason = checked.fragmentMissing ? std::string_view("fragment") : result.reason;
          verdict.external = &answer;
          web::ReportWebVerdict(options, verdict, tally, *this, line);
        },
        [&](const std::string& warning) { Message(warning); });
  }

  void OnDocumentNotOpened(std::string_view path, std::string_view text) override {
    if (report_ != nullptr)
      report_->AddUnopenedDocument(path, text);
    Message(text);
  }

  void OnMessage(std::string_view text) override { Message(text); }
  void OnNote(std::string_view text) override { Message(text, true); }

  /// A message to standard error (the progress line erased first); the
  /// SARIF log keeps it as well, as an error unless it is `onlyANote`.
  void Message(std::string_view text, bool onlyANote = false) {
    if (progress_)
      progress_->Erase();
    if (report_ != nullptr) {
      if (onlyANote)
        report_->AddNote(text);
      else
        report_->AddMessage(text);
    }
    out_.flush();  // so that messages and result lines keep their order on a terminal
    err_ << kProgram;
    WriteEscaped(err_, DisplayToUtf8(text));
    err_ << '\n';
  }

  void EndProgress() {
    if (progress_)
      progress_->Erase();
    progress_.reset();
  }

  const std::unordered_set<std::string>& testedTargets() const { return testedTargets_; }

 private:
  void BeforeOutput() {
    if (progress_ && terminal_.outIsTerminal)
      progress_->Erase();
  }

  void UpdateProgress(const CheckTally& tally) {
    if (progress_ && progress_->Due()) {
      progress_->Draw(
          {tally.documentsProcessed, documentsKnown_, tally.LinksFound(), tally.brokenCount});
    }
  }

  const CommandLine& commandLine_;
  std::ostream& out_;
  std::ostream& err_;
  const TerminalInfo& terminal_;
  TextWriter* resultFile_;
  MachineReport* report_;
  FileSystem& files_;
  const OutputFiles& outputs_;
  std::optional<ProgressLine> progress_;
  CaseHintFinder caseHints_;
  Count documentsKnown_ = 0;
  // Each distinct target once, however many links test it.
  std::unordered_set<std::string> testedTargets_;
  std::string targetKey_;
  // The external links taken over from the run, by the number that
  // ExternalLinks reports them with.
  struct PendingExternalLink {
    std::string document;
    Depth depth;
    web::WebLine line;
    std::string value;
  };
  ExternalLinks* external_;
  std::vector<PendingExternalLink> externalLinks_;
};

std::unique_ptr<MachineReport> MakeWebReport(const CommandLine& commandLine, std::ostream& out,
                                             FileSystem& files) {
  switch (commandLine.format) {
    case ReportFormat::kText:
      return nullptr;
    case ReportFormat::kJson:
      return MakeJsonLinesReport(out, ReportMode::kWeb);
    case ReportFormat::kSarif:
      return MakeSarifReport(out, files.CanonicalPath(".").value_or(""),
                             commandLine.orphansDirectory.has_value(), ReportMode::kWeb,
                             commandLine.fragmentsAreErrors);
  }
  return nullptr;
}

// The files below --orphans DIR that the run never met: neither a document
// read nor a target tested, nor the program's own output.
std::vector<std::string> CollectOrphans(const CommandLine& commandLine,
                                        const TerminalInfo& terminal, WebTerminalHost& host,
                                        const std::vector<std::string>& documents,
                                        FileSystem& files, const TextWriter& resultFile) {
  MetPaths met(files, true);
  if (commandLine.outputPath)
    met.Add(*commandLine.outputPath);
  if (!resultFile.temporaryPath().empty())
    met.Add(resultFile.temporaryPath());  // the result file, until the run ends
  for (const std::string& path : documents)
    met.Add(path);
  for (const std::string& target : host.testedTargets())
    met.Add(target);
  std::vector<std::string> errors;
  std::vector<std::string> orphans =
      FindOrphanFiles(files, *commandLine.orphansDirectory, met, errors);
  if (terminal.outFile) {
    std::erase_if(orphans, [&](const std::string& path) {
      return IsSameFile(files, path, terminal.outFile->first, terminal.outFile->second);
    });
  }
  // Documents left out of the run are no orphans of it either.
  std::erase_if(orphans,
                [&](const std::string& path) { return commandLine.excludePaths.Matches(path); });
  for (const std::string& error : errors)
    host.Message(error);
  return orphans;
}

}  // namespace

int RunWebCheckCommand(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                       const TerminalInfo& terminal, FileSystem& files) {
  if (commandLine.files.empty()) {
    err << kProgram << "no FILE given: name the pages, or the directory of the site, to check\n";
    return kExitTrouble;
  }
  if (commandLine.orphansDirectory && !files.IsDirectory(*commandLine.orphansDirectory)) {
    err << kProgram << "--orphans: '";
    WriteEscaped(err, *commandLine.orphansDirectory);
    err << "' is not a directory\n";
    return kExitTrouble;
  }
  if (commandLine.rootDirectory && !files.IsDirectory(*commandLine.rootDirectory)) {
    err << kProgram << "--root-dir: '";
    WriteEscaped(err, *commandLine.rootDirectory);
    err << "' is not a directory\n";
    return kExitTrouble;
  }

  // A page given as FILE that is an output is refused before anything is
  // written; the pages found below a directory, when each is met.
  std::vector<std::string_view> starts(commandLine.files.begin(), commandLine.files.end());
  OutputFiles outputs;
  std::string refusal;
  if (!outputs.Find(files, StandardOutputFile(terminal), commandLine.outputPath, starts, refusal)) {
    err << kProgram;
    WriteEscaped(err, refusal);
    err << '\n';
    return kExitTrouble;
  }
  TextWriter resultFile;
  if (commandLine.outputPath && !resultFile.Create(*commandLine.outputPath)) {
    err << kProgram;
    WriteEscaped(err, resultFile.error());
    err << '\n';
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
  std::unique_ptr<MachineReport> report = MakeWebReport(commandLine, out, files);
  WebTerminalHost host(commandLine, out, err, terminal,
                       commandLine.outputPath ? &resultFile : nullptr, report.get(), files,
                       external.get(), outputs);
  const web::WebCheckOptions options = OptionsOf(commandLine);
  web::WebRunResult result;
  try {
    result = web::RunWebCheck(options, files, host);
    // The local links are all reported; now those that wait on servers.
    host.CheckExternalLinks(options, result.tally);
  } catch (const DocumentIsAnOutput& refused) {
    host.EndProgress();
    resultFile.Discard();
    std::string message = refused.message;
    if (commandLine.outputPath)
      message += "; the result file was not changed";
    host.Message(message);
    if (report != nullptr)
      report->Finish(refused.tally, nullptr);
    out.flush();
    return kExitTrouble;
  } catch (const std::bad_alloc&) {
    // The result file goes with the unwinding (its temporary file is
    // removed); the caller says so.
    host.EndProgress();
    throw;
  }
  host.EndProgress();

  const CheckTally& tally = result.tally;
  int status = tally.brokenCount > 0 || result.documentsNotOpened > 0 ? kExitProblems : kExitClean;
  if (tally.documentsProcessed == 0) {
    host.Message("nothing was checked: no page (.html, .htm, .xhtml) below the directories given");
    status = kExitTrouble;
  }
  std::optional<std::vector<std::string>> orphans;
  if (commandLine.orphansDirectory)
    orphans = CollectOrphans(commandLine, terminal, host, result.documents, files, resultFile);

  if (report != nullptr) {
    report->Finish(tally, orphans ? &*orphans : nullptr);
  } else {
    if (orphans) {
      out << "\nFiles below '";
      WriteEscaped(out, DisplayToUtf8(*commandLine.orphansDirectory));
      out << "' that the run never met: " << orphans->size() << '\n';
      for (const std::string& path : *orphans) {
        WriteEscaped(out, path);
        out.put('\n');
      }
    }
    if (Has(commandLine, kBoxStatistics) && !commandLine.dump)
      out << '\n' << DisplayToUtf8(web::WebStatisticsText(tally)) << '\n';
  }
  if (commandLine.outputPath && !resultFile.Close()) {
    err << kProgram;
    WriteEscaped(err, resultFile.error());
    err << '\n';
    status = kExitTrouble;
  }
  if (!out.flush()) {
    err << kProgram << "the result lines could not be written to standard output\n";
    status = kExitTrouble;
  }
  return status;
}

}  // namespace zarvinek
