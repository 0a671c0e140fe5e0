/*
 * Builds the reports that a command line asks for and presents them as one MachineReport. Open
 * makes a report for each request whose format is not text, writing to standard output or, through
 * a WriterBuffer, to a TextWriter of its own; report() then hands out the single report or a
 * FanOut over several. The run feeds that object, calls its Finish and ends with Close, which puts
 * the files in place. A run that cannot complete calls Discard before Finish instead.
 */
#include "cli/run_reports.h"

#include <streambuf>

#include "cli/github_report.h"
#include "cli/html_report.h"
#include "cli/junit_report.h"
#include "cli/markdown_report.h"
#include "cli/run_output.h"

namespace zarvinek {
namespace {

// A stream whose bytes go to a TextWriter, line feeds as they are.
class WriterBuffer final : public std::streambuf {
 public:
  // No put area is ever set, so nothing is held back here: single characters arrive at overflow,
  // blocks at xsputn, and both go straight to the writer.
  explicit WriterBuffer(TextWriter& writer) : writer_(writer) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      char byte = traits_type::to_char_type(c);
      writer_.Write(std::string_view(&byte, 1));
    }
    return traits_type::not_eof(c);
  }
  // Claims the whole size whatever Write did, so a failed write does not show in the stream's
  // state; RunReports::Close learns of it from the writer.
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    writer_.Write(std::string_view(text, static_cast<std::size_t>(size)));
    return size;
  }

 private:
  TextWriter& writer_;
};

}  // namespace

// The order of the members matters: buffer refers to writer and stream to buffer, so each is built
// after what it uses and destroyed before it. The struct is held by pointer, because a report
// keeps the address of stream while files_ grows.
struct RunReports::FileReport {
  TextWriter writer;
  WriterBuffer buffer{writer};
  std::ostream stream{&buffer};
};

// Refers to the vector of its RunReports and owns no report; calls reach the reports in the order
// in which Open added them.
class RunReports::FanOut final : public MachineReport {
 public:
  explicit FanOut(const std::vector<std::unique_ptr<MachineReport>>& reports) : reports_(reports) {}

  void AddProcessedDocument(std::string_view path) override {
    for (const auto& report : reports_)
      report->AddProcessedDocument(path);
  }
  void AddCheckedDocument(std::string_view path) override {
    for (const auto& report : reports_)
      report->AddCheckedDocument(path);
  }
  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    for (const auto& report : reports_)
      report->AddVerdict(verdict, hint);
  }
  void AddMessage(std::string_view text) override {
    for (const auto& report : reports_)
      report->AddMessage(text);
  }
  void AddNote(std::string_view text) override {
    for (const auto& report : reports_)
      report->AddNote(text);
  }
  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    for (const auto& report : reports_)
      report->AddUnopenedDocument(path, text);
  }
  void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                    std::string_view attribute, std::string_view value, std::string_view kind,
                    std::string_view decoded) override {
    for (const auto& report : reports_)
      report->AddFoundLink(document, line, element, attribute, value, kind, decoded);
  }
  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) override {
    for (const auto& report : reports_)
      report->Finish(tally, orphans);
  }

 private:
  const std::vector<std::unique_ptr<MachineReport>>& reports_;
};

bool ReportTakesStandardOutput(const CommandLine& commandLine) {
  if (commandLine.format != ReportFormat::kText)
    return true;
  for (const ReportRequest& request : commandLine.reports) {
    if (!request.path)
      return true;
  }
  return false;
}

std::unique_ptr<MachineReport> MakeReportOf(ReportFormat format, const CommandLine& commandLine,
                                            std::ostream& out, FileSystem& files) {
  ReportMode mode = commandLine.web ? ReportMode::kWeb : ReportMode::kOld;
  // The setting counts only together with --web; in the other mode it is false whatever the
  // command line holds.
  bool fragmentsAreErrors = commandLine.web && commandLine.fragmentsAreErrors;
  // Leaving before CanonicalPath spares text output a question to the file system.
  if (format == ReportFormat::kText)
    return nullptr;
  const std::string workingDirectory = files.CanonicalPath(".").value_or("");
  switch (format) {
    case ReportFormat::kText:
      return nullptr;
    case ReportFormat::kJson:
      return MakeJsonLinesReport(out, mode);
    case ReportFormat::kSarif:
      return MakeSarifReport(out, workingDirectory, commandLine.orphansDirectory.has_value(), mode,
                             fragmentsAreErrors);
    case ReportFormat::kGithub:
      return MakeGithubReport(out, workingDirectory, fragmentsAreErrors);
    case ReportFormat::kMarkdown:
      return MakeMarkdownReport(out, workingDirectory, fragmentsAreErrors);
    case ReportFormat::kJunit:
      return MakeJunitReport(out, workingDirectory, fragmentsAreErrors);
    case ReportFormat::kHtml:
      return MakeHtmlReport(out, workingDirectory, fragmentsAreErrors);
  }
  return nullptr;
}

RunReports::RunReports() = default;
RunReports::~RunReports() = default;

bool RunReports::Open(const CommandLine& commandLine, std::ostream& out, FileSystem& files,
                      std::string& error) {
  if (auto report = MakeReportOf(commandLine.format, commandLine, out, files))
    reports_.push_back(std::move(report));
  for (const ReportRequest& request : commandLine.reports) {
    std::ostream* stream = &out;
    if (request.path) {
      auto file = std::make_unique<FileReport>();
      if (!file->writer.Create(*request.path)) {
        error = WriterError(file->writer);
        return false;
      }
      // Set before the report is made, so that it holds from the first byte written.
      file->writer.KeepLineFeeds();
      stream = &file->stream;
      files_.push_back(std::move(file));
    }
    if (auto report = MakeReportOf(request.format, commandLine, *stream, files))
      reports_.push_back(std::move(report));
  }
  // A lone report is used directly. With --format json and two --report files of other formats,
  // reports_ holds three and needs the fan-out; with none, report() gives null.
  if (reports_.size() == 1)
    return true;
  if (!reports_.empty())
    fanOut_ = std::make_unique<FanOut>(reports_);
  return true;
}

MachineReport* RunReports::report() {
  if (fanOut_)
    return fanOut_.get();
  return reports_.empty() ? nullptr : reports_.front().get();
}

bool RunReports::Close(std::string& error) {
  bool closed = true;
  for (const auto& file : files_) {
    file->stream.flush();
    // Close stands first in the condition, so every file is closed even after a failure, while
    // error keeps the first one: when the second and third of three fail, it names the second.
    if (!file->writer.Close() && closed) {
      error = WriterError(file->writer);
      closed = false;
    }
  }
  // The streams go with the files, so no report may write after this.
  files_.clear();
  return closed;
}

void RunReports::Discard() {
  // The streams stay, for the reports' Finish; what they write goes nowhere.
  for (const auto& file : files_)
    file->writer.Discard();
}

std::vector<std::string> ReportFilePaths(const CommandLine& commandLine) {
  std::vector<std::string> paths;
  for (const ReportRequest& request : commandLine.reports) {
    if (request.path)
      paths.push_back(*request.path);
  }
  return paths;
}

}  // namespace zarvinek
