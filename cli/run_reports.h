// The reports of one run: the one of --format on standard output, and each
// of --report, to its file or to standard output.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/machine_report.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace zarvinek {

/// Whether a report takes standard output from the result lines: a
/// --format other than text, or a --report without a file.
bool ReportTakesStandardOutput(const CommandLine& commandLine);

/// The report of `format` (not text) written to `out`, in the form of the
/// run's mode.
std::unique_ptr<MachineReport> MakeReportOf(ReportFormat format, const CommandLine& commandLine,
                                            std::ostream& out, FileSystem& files);

/// The files of --report, which the run may not read as documents.
std::vector<std::string> ReportFilePaths(const CommandLine& commandLine);

/// Every report that the command line asks for, as one MachineReport that
/// hands each call on to all of them. A report's file is written as the
/// result file is, beside it under another name, and put in place by
/// `Close`: until then, and when the run cannot finish, it stays as it was.
class RunReports final {
 public:
  RunReports();
  ~RunReports();
  RunReports(const RunReports&) = delete;
  RunReports& operator=(const RunReports&) = delete;

  /// Creates the reports; false with `error` set when a file cannot be
  /// written (nothing is then checked).
  bool Open(const CommandLine& commandLine, std::ostream& out, FileSystem& files,
            std::string& error);

  /// All the reports as one, or null when none was asked for.
  MachineReport* report();

  /// Puts every report file in place, after the reports' Finish. False
  /// with `error` naming the first file that could not be written.
  bool Close(std::string& error);

  /// Leaves every report file as it was, for a run that could not finish,
  /// as the result file is left.
  void Discard();

 private:
  struct FileReport;
  class FanOut;
  std::vector<std::unique_ptr<MachineReport>> reports_;
  std::vector<std::unique_ptr<FileReport>> files_;
  std::unique_ptr<MachineReport> fanOut_;
};

}  // namespace zarvinek
