#include "cli/check_command.h"

#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/case_hint.h"
#include "cli/command_line.h"
#include "cli/config_file.h"
#include "cli/machine_report.h"
#include "cli/orphan_files.h"
#include "cli/output_files.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "cli/version.h"
#include "cli/web_check_command.h"
#include "engine/check_host.h"
#include "engine/check_run.h"
#include "engine/document_list.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/posix_file_system.h"

namespace zarvinek {
namespace {

constexpr std::string_view kProgram = "zarvinek-check: ";
// The depth field of the window holds at most this many bytes.
constexpr std::size_t kDepthTextLimit = 1022;

// Writes a message of the program's own (code page 1250, or bytes of the
// file system) to the terminal, control bytes of the names in it escaped.
void PrintMessage(std::ostream& out, std::ostream& err, std::string_view text) {
  out.flush();  // so that messages and result lines keep their order on a terminal
  err << kProgram;
  WriteEscaped(err, DisplayToUtf8(text));
  err << '\n';
}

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
  std::string text;
  text.append("'").append(path).append("' is a directory, not a document: ");
  for (std::string_view name :
       {directoryFileName, std::string_view("index.html"), std::string_view("index.htm")}) {
    std::string index = directory;
    index.append(name);
    if (!name.empty() && files.CanOpenForReading(index)) {
      text.append("give its index file '").append(index);
      text.append("' as FILE, or check every page below it with --web");
      return text;
    }
  }
  text.append(
      "it holds no index file; give one of its pages as FILE, or check every page below "
      "it with --web");
  return text;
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
        out_(out),
        err_(err),
        terminal_(terminal),
        list_(list),
        resultFile_(resultFile),
        report_(report),
        files_(files),
        outputs_(outputs),
        caseHints_(files) {
    if (terminal.errIsTerminal && !commandLine.quiet) {
      progress_.emplace(err, terminal.columns, terminal.outIsTerminal ? &out : nullptr);
    }
  }

  bool IsBoxChecked(int id) override { return commandLine_.checkedBoxes.count(id) != 0; }
  std::string DepthText() override { return commandLine_.depthText.substr(0, kDepthTextLimit); }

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

  void ShowInformation(std::string_view text) override { Message(text); }
  bool AskYesNo(std::string_view text) override {
    Message(text);
    return commandLine_.yes;
  }
  // The only Retry/Cancel box of a run: the document being scanned cannot
  // be opened.
  bool AskRetryCancel(std::string_view text) override {
    std::string_view path = list_.current != nullptr ? list_.current->path : std::string_view();
    std::string directoryMessage;
    if (files_.IsDirectory(path)) {
      directoryMessage =
          DirectoryGivenAsDocument(files_, path, LastComponent(commandLine_.directoryFilePath));
      text = directoryMessage;
    }
    if (report_ != nullptr)
      report_->AddUnopenedDocument(path, text);
    Message(text);
    ++documentsNotOpened_;
    return false;
  }
  void ShowStatistics(std::string_view text) override { statistics_ = DisplayToUtf8(text); }

  void OnDocumentStarted(std::string_view path, const CheckTally& tally) override {
    // Asked before the document is read, and before anything of it is
    // written: a document reached by --follow may be an output too.
    if (const OutputFiles::Output* output = outputs_.Of(files_, path))
      throw DocumentIsAnOutput{OutputIsDocument(*output, path) + ": the run stopped there", tally};
    if (report_ != nullptr && commandLine_.checkedBoxes.count(kBoxProcessedFiles) != 0) {
      BeforeOutput();
      report_->AddProcessedDocument(path);
    }
    UpdateProgress(tally);
  }

  void OnVerdict(const LinkVerdict& verdict, const CheckTally& tally) override {
    if (report_ != nullptr && verdict.listed) {
      std::optional<std::string> hint;
      if (verdict.marker == VerdictMarker::kBroken)
        hint = caseHints_.Find(verdict.target);
      BeforeOutput();
      report_->AddVerdict(verdict, hint);
    }
    // Targets beyond the depth limit are tested but not recorded in the
    // list; they were met all the same.
    if (commandLine_.orphansDirectory &&
        (verdict.marker == VerdictMarker::kOk || verdict.marker == VerdictMarker::kBroken)) {
      targetKey_.assign(verdict.target);  // reused: no allocation for a target met before
      if (testedTargets_.count(targetKey_) == 0)
        testedTargets_.insert(targetKey_);
    }
    UpdateProgress(tally);
  }

  /// Removes the progress line for good; the run is over.
  void EndProgress() {
    if (progress_)
      progress_->Erase();
    progress_.reset();
  }

  /// A message to standard error, during the run or after it (the progress
  /// line is erased first); the SARIF log keeps it as well.
  void Message(std::string_view text) {
    if (progress_)
      progress_->Erase();
    if (report_ != nullptr)
      report_->AddMessage(text);
    PrintMessage(out_, err_, text);
  }

  int documentsNotOpened() const { return documentsNotOpened_; }
  const std::string& statistics() const { return statistics_; }
  const std::unordered_set<std::string>& testedTargets() const { return testedTargets_; }

 private:
  // Standard output and the progress line share the terminal: the line goes
  // before anything is written there, and comes back at its next drawing.
  void BeforeOutput() {
    if (progress_ && terminal_.outIsTerminal)
      progress_->Erase();
  }

  void UpdateProgress(const CheckTally& tally) {
    if (!progress_ || !progress_->Due())
      return;
    progress_->Draw({tally.documentsProcessed, Count(list_.toBeScannedCount()), tally.LinksFound(),
                     tally.brokenCount});
  }

  const CommandLine& commandLine_;
  std::ostream& out_;
  std::ostream& err_;
  const TerminalInfo& terminal_;
  const DocumentList& list_;
  TextWriter* resultFile_;
  MachineReport* report_;
  FileSystem& files_;
  const OutputFiles& outputs_;
  std::optional<ProgressLine> progress_;
  CaseHintFinder caseHints_;
  int documentsNotOpened_ = 0;
  std::string statistics_;
  // Each distinct target once: with --depth 0 nothing is recorded in the
  // list, and the same target may be tested at every link.
  std::unordered_set<std::string> testedTargets_;
  std::string targetKey_;
};

std::unique_ptr<MachineReport> MakeReport(const CommandLine& commandLine, std::ostream& out,
                                          FileSystem& files) {
  switch (commandLine.format) {
    case ReportFormat::kText:
      return nullptr;
    case ReportFormat::kJson:
      return MakeJsonLinesReport(out);
    case ReportFormat::kSarif:
      return MakeSarifReport(out, files.CanonicalPath(".").value_or(""),
                             commandLine.orphansDirectory.has_value());
  }
  return nullptr;
}

// The files below --orphans DIR that the run never met: its documents and
// recorded targets (the list, before it is emptied) and every target it
// tested. The result file of -o (and its temporary file) and the file of
// standard output are the program's own, no orphans.
std::vector<std::string> CollectOrphans(const CommandLine& commandLine, const DocumentList& list,
                                        const TerminalInfo& terminal, TerminalHost& host,
                                        FileSystem& files, const TextWriter* resultFile) {
  MetPaths met(files, commandLine.checkedBoxes.count(kBoxCaseSensitive) != 0);
  if (commandLine.outputPath)
    met.Add(*commandLine.outputPath);
  if (resultFile != nullptr && !resultFile->temporaryPath().empty())
    met.Add(resultFile->temporaryPath());  // the result file, until the run ends
  for (const DocumentEntry* entry = list.head; entry != nullptr; entry = entry->next)
    met.Add(entry->path);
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
  for (const std::string& error : errors)
    host.Message(error);
  return orphans;
}

void WriteOrphansAsText(std::ostream& out, std::string_view directory,
                        const std::vector<std::string>& orphans) {
  out << "\nFiles below '";
  WriteEscaped(out, DisplayToUtf8(directory));
  out << "' that the run never met: " << orphans.size() << '\n';
  for (const std::string& path : orphans) {
    WriteEscaped(out, path);
    out.put('\n');
  }
}

// After memory ran out: the result file of -o, if asked for, is not
// written. Allocates nothing.
void ResultFileNotWritten(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  if (!commandLine.outputPath)
    return;
  out.flush();
  err << kProgram << "the result file '";
  WriteEscaped(err, *commandLine.outputPath);
  err << "' was not written, since the check could not finish\n";
}

// The run, its report and the result file, once the outputs are known to
// be no documents. Returns the exit status.
int RunAndReport(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                 const TerminalInfo& terminal, FileSystem& files, DocumentList& list,
                 TextWriter* resultFile, const OutputFiles& outputs) {
  std::string_view directoryFilePath = commandLine.directoryFilePath;
  std::unique_ptr<MachineReport> report = MakeReport(commandLine, out, files);
  TerminalHost host(commandLine, out, err, terminal, list, resultFile, report.get(), files,
                    outputs);
  CheckTally tally;
  try {
    tally = RunCheck(list, host, files, directoryFilePath, LastComponent(directoryFilePath));
  } catch (const DocumentIsAnOutput& refused) {
    host.EndProgress();
    if (resultFile != nullptr)
      resultFile->Discard();
    std::string message = refused.message;
    if (resultFile != nullptr)
      message += "; the result file was not changed";
    host.Message(message);
    // A report ends well-formed, with the counters so far; the message is
    // one of its notifications.
    if (report != nullptr)
      report->Finish(refused.tally, nullptr);
    out.flush();
    return kExitTrouble;
  } catch (const std::bad_alloc&) {
    host.EndProgress();
    throw;
  }
  host.EndProgress();

  int status = tally.brokenCount > 0 || host.documentsNotOpened() > 0 ? kExitProblems : kExitClean;
  if (tally.documentsProcessed == 0) {
    host.Message("nothing was checked: the depth limit refuses even the directory file");
    status = kExitTrouble;
  }
  std::optional<std::vector<std::string>> orphans;
  if (commandLine.orphansDirectory)
    orphans = CollectOrphans(commandLine, list, terminal, host, files, resultFile);

  if (report != nullptr) {
    report->Finish(tally, orphans ? &*orphans : nullptr);
  } else {
    if (orphans)
      WriteOrphansAsText(out, *commandLine.orphansDirectory, *orphans);
    if (!host.statistics().empty())
      out << '\n' << host.statistics() << '\n';
  }
  if (resultFile != nullptr && !resultFile->Close()) {
    PrintMessage(out, err, resultFile->error());
    status = kExitTrouble;
  }
  if (!out.flush()) {
    err << kProgram << "the result lines could not be written to standard output\n";
    status = kExitTrouble;
  }
  return status;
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
    err << "\n"
        << "Try 'zarvinek-check --help' for more information.\n";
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
  if (!ApplyConfigFile(commandLine, files, configRead, error)) {
    err << kProgram;
    WriteEscaped(err, error);
    err << "\n";
    return kExitTrouble;
  }
  // After the file: its `web = true` lets the command line give --root-dir.
  if (!CheckModeOptions(commandLine, error))
    return usageError();
  if (commandLine.printConfig) {
    out << ConfigText(commandLine, configRead);
    return out.flush() ? kExitClean : kExitTrouble;
  }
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
      err << kProgram << "no FILE given; add --yes to check the directory file itself\n";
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
  if (!outputs.Find(files, StandardOutputFile(terminal), commandLine.outputPath, starts, error)) {
    PrintMessage(out, err, error);
    return kExitTrouble;
  }
  TextWriter resultFile;
  if (commandLine.outputPath && !resultFile.Create(*commandLine.outputPath)) {
    PrintMessage(out, err, resultFile.error());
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
