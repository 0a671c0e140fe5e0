#include "cli/check_command.h"

#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/case_hint.h"
#include "cli/command_line.h"
#include "cli/config_file.h"
#include "cli/file_lists.h"
#include "cli/language.h"
#include "cli/machine_report.h"
#include "cli/orphan_files.h"
#include "cli/output_files.h"
#include "cli/page_names.h"
#include "cli/progress_line.h"
#include "cli/run_output.h"
#include "cli/run_reports.h"
#include "cli/sitemap.h"
#include "cli/terminal_text.h"
#include "cli/version.h"
#include "cli/web_check_command.h"
#include "engine/check_host.h"
#include "engine/check_run.h"
#include "engine/document_list.h"
#include "engine/web/site_pages.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/open_file_limit.h"
#include "platform/posix_file_system.h"
#include "platform/system_resources.h"

namespace zarvinek {
namespace {

// A document that cannot be opened; the window says "Nelze otevřít vstupní
// HTML soubor '%s'.", as the Czech catalogue does.
constexpr const char* kCannotOpen = MessageToTranslate("cannot open the HTML document '%s'");
// The depth field of the window holds at most this many bytes.
constexpr std::size_t kDepthTextLimit = 1022;

std::string_view LastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Says, instead of "cannot be opened", what to give instead of the directory
// `path`: its index file, when it has one (the file of --directory-file's
// name first), or --web.
std::string DirectoryGivenAsDocument(FileSystem& files, std::string_view path,
                                     std::string_view directoryFileName) {
  std::string directory(path);
  if (!directory.ends_with('/'))
    directory += '/';
  // Appended piece by piece: GCC 12 warns of a restrict overlap, wrongly,
  // where a literal is added in front of a temporary string.
  for (std::string_view name :
       {directoryFileName, std::string_view("index.html"), std::string_view("index.htm")}) {
    std::string index = directory;
    index.append(name);
    if (!name.empty() && files.CanOpenForReading(index)) {
      return TranslatedText(
          "'%s' is a directory, not a document: give its index file '%s' as FILE, or check "
          "every page below it with --web",
          {path, index});
    }
  }
  return TranslatedText(
      "'%s' is a directory, not a document: it holds no index file; give one of its pages as "
      "FILE, or check every page below it with --web",
      {path});
}

// The window's boxes and message boxes, on the terminal: result lines (or
// the report of --format) to `out`, every other message to `err`; the
// question about the directory file is answered by --yes, and Retry/Cancel
// always by Cancel. The statistics text is kept for the caller to print,
// since the orphan files come before it.
class TerminalHost final : public CheckHost {
 public:
  TerminalHost(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               const TerminalInfo& terminal, const DocumentList& list, TextWriter* resultFile,
               MachineReport* report, FileSystem& files, const OutputFiles& outputs)
      : commandLine_(commandLine),
        list_(list),
        files_(files),
        output_(commandLine, out, err, terminal, resultFile, report, files, outputs),
        caseHints_(files) {}

  bool IsBoxChecked(int id) override { return commandLine_.checkedBoxes.count(id) != 0; }
  std::string DepthText() override { return commandLine_.depthText.substr(0, kDepthTextLimit); }
  // Only the reports show the columns: the text run does not count them.
  bool WantsLinkColumns() override {
    return commandLine_.format != ReportFormat::kText || !commandLine_.reports.empty();
  }

  void AddResultLine(std::string_view line) override { output_.AddResultLine(line); }

  // The run's only information box: there is nothing to check. The
  // window's text sends its user to a button; this one says what to type.
  void ShowInformation(std::string_view) override {
    output_.Message(
        EnglishMessage("You have given no files to check: name them after the options."));
  }
  // The run's only question: whether to check the directory file, since no
  // FILE was given. --yes answers it.
  bool AskYesNo(std::string_view) override {
    output_.Message(EnglishMessage(
        "You have given no files to check, but you have given a file for links to directories. "
        "Do you want to check the file '%s'?",
        {commandLine_.directoryFilePath}));
    return commandLine_.yes;
  }
  // The only Retry/Cancel box of a run: the document being scanned cannot
  // be opened.
  bool AskRetryCancel(std::string_view) override {
    std::string_view path = list_.current != nullptr ? list_.current->path : std::string_view();
    // The reports say it in English, the terminal in the user's language.
    std::string english, shown;
    if (files_.IsDirectory(path)) {
      shown = DirectoryGivenAsDocument(files_, path, LastComponent(commandLine_.directoryFilePath));
      english = shown;
    } else {
      FormatText(english, kCannotOpen, {path});
      shown = TranslatedText(kCannotOpen, {path});
    }
    if (output_.report() != nullptr)
      output_.report()->AddUnopenedDocument(path, english);
    output_.Message(english, false, shown);
    ++documentsNotOpened_;
    return false;
  }
  void ShowStatistics(std::string_view) override { statisticsAsked_ = true; }

  void OnDocumentStarted(std::string_view path, const CheckTally& tally) override {
    output_.DocumentStarted(path, tally);
    UpdateProgress(tally);
  }

  void OnVerdict(const LinkVerdict& verdict, const CheckTally& tally) override {
    if (output_.report() != nullptr && verdict.listed) {
      std::optional<std::string> hint;
      if (verdict.marker == VerdictMarker::kBroken)
        hint = caseHints_.Find(verdict.target);
      output_.BeforeOutput();
      output_.report()->AddVerdict(verdict, hint);
    }
    // Targets beyond the depth limit are tested but not recorded in the
    // list (with --depth 0 nothing is); they were met all the same.
    if (commandLine_.orphansDirectory &&
        (verdict.marker == VerdictMarker::kOk || verdict.marker == VerdictMarker::kBroken))
      output_.AddTestedTarget(verdict.target);
    UpdateProgress(tally);
  }

  RunOutput& output() { return output_; }
  int documentsNotOpened() const { return documentsNotOpened_; }
  bool statisticsAsked() const { return statisticsAsked_; }

 private:
  void UpdateProgress(const CheckTally& tally) {
    output_.NoteTally(tally);
    if (ProgressLine* progress = output_.DueProgress()) {
      progress->Draw({tally.documentsProcessed, Count(list_.toBeScannedCount()), tally.LinksFound(),
                      tally.brokenCount});
    }
  }

  const CommandLine& commandLine_;
  const DocumentList& list_;
  FileSystem& files_;
  RunOutput output_;
  CaseHintFinder caseHints_;
  int documentsNotOpened_ = 0;
  bool statisticsAsked_ = false;
};

// The files below --orphans DIR that the run never met: its documents and
// recorded targets (the list, before it is emptied) and every target it
// tested.
std::vector<std::string> CollectOrphans(const CommandLine& commandLine, const DocumentList& list,
                                        TerminalHost& host, FileSystem& files) {
  MetPaths met(files, commandLine.checkedBoxes.count(kBoxCaseSensitive) != 0);
  for (const DocumentEntry* entry = list.head; entry != nullptr; entry = entry->next)
    met.Add(entry->path);
  return host.output().Orphans(met);
}

// Takes the FILEs that name no HTML page (README.md, a picture) out of
// the run, each named in a message. False when no FILE is left: there is
// then nothing to check.
bool KeepPageFiles(CommandLine& commandLine, std::ostream& out, std::ostream& err,
                   FileSystem& files) {
  if (commandLine.files.empty())
    return true;
  std::erase_if(commandLine.files, [&](const std::string& file) {
    if (!NamesNoPage(file) || files.IsDirectory(file))
      return false;
    if (commandLine.web && web::HasMarkdownExtension(file))
      return false;  // web mode reads Markdown
    PrintMessage(out, err, TranslatedText("%s is not an HTML page: not checked", {file}));
    return true;
  });
  return !commandLine.files.empty();
}

// Adds the pages of each --sitemap to the FILEs. False, with a message,
// when a sitemap cannot be read or the run has no site URL or root to
// map its URLs with.
bool AddSitemapPages(CommandLine& commandLine, std::ostream& out, std::ostream& err,
                     FileSystem& files) {
  if (commandLine.sitemaps.empty())
    return true;
  if (!commandLine.siteUrl) {
    PrintMessage(out, err,
                 Translated("--sitemap needs --site-url URL: the address that the sitemap's "
                            "URLs begin with"));
    return false;
  }
  std::optional<std::string> root = commandLine.rootDirectory;
  for (const std::string& file : commandLine.files) {
    if (!root && files.KindOf(file) == FileKind::kDirectory)
      root = file;
  }
  if (!root) {
    PrintMessage(out, err,
                 Translated("--sitemap needs --root-dir DIR: the directory that the site URL "
                            "stands for"));
    return false;
  }
  const std::vector<std::string> defaultIndexFiles = {"index.html", "index.htm"};
  const std::vector<std::string>& indexFiles =
      commandLine.indexFiles.empty() ? defaultIndexFiles : commandLine.indexFiles;
  for (const std::string& sitemap : commandLine.sitemaps) {
    SitemapPages pages;
    std::string error;
    if (!ReadSitemap(sitemap, *root, *commandLine.siteUrl, indexFiles, files, pages, error)) {
      PrintMessage(out, err, error);
      return false;
    }
    for (std::string& page : pages.pages)
      commandLine.files.push_back(std::move(page));
    if (!pages.outside.empty()) {
      PrintMessage(out, err,
                   TranslatedText("--sitemap: URLs of '%s' outside --site-url, not checked: %d",
                                  {sitemap, static_cast<std::int64_t>(pages.outside.size())}));
    }
  }
  return true;
}

// After memory ran out: the result file of -o, if asked for, is not
// written. Allocates nothing.
void ResultFileNotWritten(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  if (!commandLine.outputPath)
    return;
  out.flush();
  // The translation is split at its "%s" in place, so that nothing is
  // allocated.
  std::string_view text =
      Translated("the result file '%s' was not written, since the check could not finish");
  std::size_t name = text.find("%s");
  err << kProgram << text.substr(0, name);
  if (name != std::string_view::npos) {
    WriteEscaped(err, *commandLine.outputPath);
    err << text.substr(name + 2);
  }
  err << '\n';
}

// The run, its report and the result file, once the outputs are known to
// be no documents. Returns the exit status.
int RunAndReport(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                 const TerminalInfo& terminal, FileSystem& files, DocumentList& list,
                 TextWriter* resultFile, const OutputFiles& outputs) {
  std::string_view directoryFilePath = commandLine.directoryFilePath;
  RunReports reports;
  std::string reportError;
  if (!reports.Open(commandLine, out, files, reportError)) {
    PrintMessage(out, err, reportError);
    return kExitTrouble;
  }
  TerminalHost host(commandLine, out, err, terminal, list, resultFile, reports.report(), files,
                    outputs);
  host.output().AttachReportFiles(reports);
  CheckTally tally;
  if (std::optional<int> stopped = RunWithinOutputs(host.output(), [&]() -> std::optional<int> {
        tally = RunCheck(
            list, host, files, directoryFilePath, LastComponent(directoryFilePath),
            commandLine.jobs != 0 ? JobsWithinOpenFileLimit(commandLine.jobs) : kJobsAsTheRunFinds);
        return std::nullopt;
      })) {
    return *stopped;
  }
  const int status = StatusOfRun(
      host.output(), tally, host.documentsNotOpened(),
      MessageToTranslate("nothing was checked: the depth limit refuses even the directory file"));
  std::optional<std::vector<std::string>> orphans;
  if (commandLine.orphansDirectory)
    orphans = CollectOrphans(commandLine, list, host, files);
  return EndRun(host.output(), status, tally, orphans ? &*orphans : nullptr,
                host.statisticsAsked() ? StatisticsText(tally, false) : std::string(), resultFile,
                out, err);
}

}  // namespace

int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const TerminalInfo& terminal) {
  PosixFileSystem files;
  return RunCheckCommand(args, out, err, terminal, files);
}

int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const TerminalInfo& terminal, FileSystem& files) {
  CommandLine commandLine;
  std::string error;
  auto usageError = [&] {
    err << kProgram;
    WriteEscaped(err, error);
    err << "\n" << Translated("Try 'zarvinek-check --help' for more information.") << '\n';
    return kExitTrouble;
  };
  if (!ParseArguments(args, commandLine, error))
    return usageError();
  if (commandLine.help) {
    out << UsageText();
    return out.flush() ? kExitClean : kExitTrouble;
  }
  if (commandLine.version) {
    out << "zarvinek-check " ZARVINEK_VERSION "\n";
    return out.flush() ? kExitClean : kExitTrouble;
  }
  std::string configRead;
  // Only the command line may silence the notice below: the file it is
  // about must not hide itself.
  const bool quietAsked = commandLine.quiet;
  if (!ApplyConfigFile(commandLine, files, configRead, error)) {
    err << kProgram;
    WriteEscaped(err, error);
    err << "\n";
    return kExitTrouble;
  }
  // A file that the run found by itself changes the run unasked: it says so.
  if (!configRead.empty() && !commandLine.configPath && !quietAsked && !commandLine.printConfig) {
    err << kProgram << "reading ./";
    WriteEscaped(err, configRead);
    err << "\n";
  }
  // After the file: its `web = true` lets the command line give --root-dir.
  if (!CheckModeOptions(commandLine, error))
    return usageError();
  if (commandLine.printConfig) {
    out << ConfigText(commandLine, configRead);
    return out.flush() ? kExitClean : kExitTrouble;
  }
  if (!ExpandFileLists(commandLine, std::cin, error)) {
    PrintMessage(out, err, error);
    return kExitTrouble;
  }
  if (!AddSitemapPages(commandLine, out, err, files))
    return kExitTrouble;
  if (!KeepPageFiles(commandLine, out, err, files))
    return kExitTrouble;
  if (commandLine.web) {
    try {
      return RunWebCheckCommand(commandLine, out, err, terminal, files);
    } catch (const std::bad_alloc&) {
      // The result file, a temporary one until the end, is gone with the
      // unwinding. Nothing here may allocate.
      ResultFileNotWritten(commandLine, out, err);
      throw;
    }
  }
  if (commandLine.orphansDirectory && !files.IsDirectory(*commandLine.orphansDirectory)) {
    PrintMessage(out, err, "--orphans: '" + *commandLine.orphansDirectory + "' is not a directory");
    return kExitTrouble;
  }

  bool caseSensitive = commandLine.checkedBoxes.count(kBoxCaseSensitive) != 0;
  DocumentList list;
  for (const std::string& file : commandLine.files) {
    AddDocument(list, file, caseSensitive, 0, 0, nullptr, true);
  }
  std::string_view directoryFilePath = commandLine.directoryFilePath;
  std::string_view directoryFileName = LastComponent(directoryFilePath);

  // Without a FILE the run only tells why there is nothing to check, unless
  // --yes accepts the directory file; the result file is then not touched.
  if (list.head == nullptr && (directoryFilePath.empty() || !commandLine.yes)) {
    const TerminalInfo noProgress;
    const OutputFiles noOutputs;
    TerminalHost host(commandLine, out, err, noProgress, list, nullptr, nullptr, files, noOutputs);
    RunCheck(list, host, files, directoryFilePath, directoryFileName);
    if (!directoryFilePath.empty()) {
      err << kProgram << Translated("no FILE given; add --yes to check the directory file itself")
          << '\n';
    }
    return kExitTrouble;
  }

  // The starting documents; the directory file when it stands for them.
  std::vector<std::string_view> starts;
  for (const DocumentEntry* entry = list.head; entry != nullptr; entry = entry->next)
    starts.push_back(entry->path);
  if (starts.empty())
    starts.push_back(commandLine.directoryFilePath);
  OutputFiles outputs;
  MessageText refusal;
  const std::vector<std::string> reportPaths = ReportFilePaths(commandLine);
  if (!outputs.Find(files, StandardOutputFile(terminal), commandLine.outputPath, starts, refusal,
                    reportPaths)) {
    PrintMessage(out, err, TranslatedMessage(refusal));
    return kExitTrouble;
  }
  TextWriter resultFile;
  if (commandLine.outputPath && !resultFile.Create(*commandLine.outputPath)) {
    PrintMessage(out, err, WriterError(resultFile));
    return kExitTrouble;
  }
  try {
    return RunAndReport(commandLine, out, err, terminal, files, list,
                        commandLine.outputPath ? &resultFile : nullptr, outputs);
  } catch (const std::bad_alloc&) {
    // Wherever memory ran out, in the run or after it, the result file stays
    // as it was: a new one would be cut short, maybe inside a line. Nothing
    // here may allocate.
    resultFile.Discard();
    ResultFileNotWritten(commandLine, out, err);
    throw;
  }
}

}  // namespace zarvinek
