// What a run of zarvinek-check writes as it goes, the same in both modes
// (the document list and --web).
#pragma once

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/check_command.h"
#include "cli/command_line.h"
#include "cli/machine_report.h"
#include "cli/orphan_files.h"
#include "cli/output_files.h"
#include "cli/progress_line.h"
#include "cli/run_reports.h"
#include "engine/check_options.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace zarvinek {

/// What every message of zarvinek-check on standard error begins with.
inline constexpr std::string_view kProgram = "zarvinek-check: ";

/// Writes a message of the program's own (code page 1250, or bytes of the
/// file system) to `err` in UTF-8 after "zarvinek-check: ", control bytes of
/// the names in it escaped; `out` is flushed first, so that messages and
/// result lines keep their order on a terminal.
void PrintMessage(std::ostream& out, std::ostream& err, std::string_view text);

/// Why the run found no descriptor left, in the user's language.
std::string TooManyOpenFilesText(const TooManyOpenFiles& lack);

/// Why `writer` failed, in the user's language.
std::string WriterError(const TextWriter& writer);

/// The outputs of one run: result lines (or the report of --format, when
/// `report` is not null) to `out` and to `resultFile` (when not null),
/// messages to `err`, where a progress line is also kept when `terminal`
/// says that `err` is a terminal and --quiet is not given, and the targets
/// that the run tested, for --orphans. Everything passed in must outlive
/// the object.
class RunOutput final {
 public:
  RunOutput(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
            const TerminalInfo& terminal, TextWriter* resultFile, MachineReport* report,
            FileSystem& files, const OutputFiles& outputs);

  /// A result line: to standard output unless a report is written, and to
  /// the result file, as its bytes (escaped on the terminal). `remark`
  /// (UTF-8 and the line's bytes) follows it on standard output only: the
  /// result file holds the lines alone.
  void AddResultLine(std::string_view line, std::string_view remark = {});

  /// A result line that standard output shows as `shown` (escaped, maybe
  /// coloured, without its line feed), or not at all when `shown` is null
  /// (it is listed later, in a group); the result file gets the line.
  void AddResultLineShown(std::string_view line, const std::string* shown);

  /// Standard output for text of the caller's own (escaped already), where
  /// a report is not written: the grouped lines, the summary; null with a
  /// report. Written to straight away, since the summary of a large site
  /// is too long to compose first.
  std::ostream* TextOut();

  /// A document is about to be read. Throws DocumentIsAnOutput when it is
  /// one of the run's outputs; lists it in the report when the box of the
  /// processed files is checked.
  void DocumentStarted(std::string_view path, const CheckTally& tally);

  /// A target that the run tested, once however often it is met.
  void AddTestedTarget(std::string_view target);

  /// A local target that a link of the run leads to, tested or read for
  /// its anchors. Throws DocumentIsAnOutput when it is the result file:
  /// that file would replace a file that the run reads or tests, which it
  /// protects as it protects its documents. Asks the disk once per target,
  /// and only when the result file exists.
  void TargetMet(std::string_view target, const CheckTally& tally);

  /// A message to standard error (the progress line erased first); the
  /// report keeps it as well, as an error unless it is `onlyANote`. When
  /// `shown` is given, the terminal shows it instead (the message in the
  /// user's language; the report's is English).
  void Message(std::string_view text, bool onlyANote = false, std::string_view shown = {});
  /// The same for a message composed from its English format: the report
  /// keeps the English, the terminal shows its translation.
  void Message(const MessageText& message, bool onlyANote = false);

  /// Erases the progress line when standard output shares its terminal:
  /// called before anything is written there.
  void BeforeOutput();

  /// The progress line when it is time to draw it again, or null.
  ProgressLine* DueProgress();

  /// Removes the progress line for good; the run is over.
  void EndProgress();

  /// Ends a run that met one of its outputs as a document: the result file
  /// is left as it was, the report ends well-formed with the counters so
  /// far. Returns the exit status.
  int StopAtOutput(const DocumentIsAnOutput& refused);

  /// Ends a run that found no descriptor left to open a file with: the
  /// result file is left as it was, the message says why the run stopped,
  /// and the report ends well-formed with the counters last noted.
  /// Returns the exit status.
  int StopForTooManyOpenFiles(const TooManyOpenFiles& lack);

  /// The counters of the run as they stand, kept for a run that stops.
  void NoteTally(const CheckTally& tally) { tallySoFar_ = tally; }

  /// The files below --orphans DIR that `met` (the run's documents) does
  /// not hold, nor the program's own outputs or a target tested; a
  /// directory that cannot be read is a message.
  std::vector<std::string> Orphans(MetPaths& met);

  /// The end of the report, or on standard output the orphan files (when
  /// --orphans asked for them) and `statistics` (when not empty).
  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans,
              std::string_view statistics);

  MachineReport* report() const { return report_; }
  /// Whether a report goes to standard output instead of the result lines.
  bool ReportTakesStandardOutput() const { return reportOnStandardOutput_; }

  /// The files of the reports, which a run that stops leaves as they were
  /// and EndRun puts in place.
  void AttachReportFiles(RunReports& reports) { reports_ = &reports; }
  /// Puts the report files in place; false, with a message, when one could
  /// not be written.
  bool CloseReportFiles();

 private:
  /// What both ways of stopping do: the message (`english` for the
  /// reports, `shown` on the terminal), the outputs left as they were, the
  /// report ended with `tally`.
  int StopRun(std::string english, std::string shown, const CheckTally& tally);

  const CommandLine& commandLine_;
  std::ostream& out_;
  std::ostream& err_;
  const TerminalInfo& terminal_;
  TextWriter* resultFile_;
  MachineReport* report_;
  bool reportOnStandardOutput_;
  RunReports* reports_ = nullptr;
  FileSystem& files_;
  const OutputFiles& outputs_;
  std::optional<ProgressLine> progress_;
  // Each distinct target once: the same target may be tested at every link.
  std::unordered_set<std::string> testedTargets_;
  std::unordered_set<std::string> targetsCompared_;  // with the result file
  std::string targetKey_;
  CheckTally tallySoFar_;
  std::string lineText_;    // the escaped result line, reused from line to line
  std::string maskedLine_;  // a line for the result file with its passwords masked
};

/// Runs the engine's run `run` of either mode (it returns the exit status
/// when the run is to end there, otherwise nothing), then erases the
/// progress line. A run that meets one of its outputs as a document or
/// finds no descriptor left ends as `RunOutput` ends it; a shortage of
/// memory erases the progress line and goes on up, to the caller that
/// says so.
template <typename Run>
std::optional<int> RunWithinOutputs(RunOutput& output, Run run) {
  std::optional<int> status;
  try {
    status = run();
  } catch (const DocumentIsAnOutput& refused) {
    return output.StopAtOutput(refused);
  } catch (const TooManyOpenFiles& lack) {
    return output.StopForTooManyOpenFiles(lack);
  } catch (const std::bad_alloc&) {
    output.EndProgress();
    throw;
  }
  output.EndProgress();
  return status;
}

/// The exit status of a run of either mode that gave every verdict: 1 when
/// a link is broken or a document could not be opened, otherwise 0; 2, with
/// `nothingChecked` as the message (English, marked for the catalogue: the
/// terminal shows its translation), when not one document was checked.
int StatusOfRun(RunOutput& output, const CheckTally& tally, Count documentsNotOpened,
                const char* nothingChecked);

/// How both modes end a run that gave every verdict, from `status` on: the
/// end of the report or the orphan files and `statistics` (when not empty)
/// on standard output, the result file closed and standard output flushed;
/// a failure of either is a message and the exit status 2. Returns the
/// exit status.
int EndRun(RunOutput& output, int status, const CheckTally& tally,
           const std::vector<std::string>* orphans, std::string_view statistics,
           TextWriter* resultFile, std::ostream& out, std::ostream& err);

}  // namespace zarvinek
