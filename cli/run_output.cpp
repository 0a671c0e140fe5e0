/*
 * Leads everything that a run says to its places: result lines to standard output and the result
 * file, messages to the error stream and the report, and the progress line to the terminal.
 * Whatever writes to a terminal first takes the progress line away, and when the report owns
 * standard output no plain text goes there. A document or target that proves to be an output ends
 * the run by an exception, which StopAtOutput turns into a message and an exit status. A run that
 * gets to its end goes through EndRun, which writes the closing parts and then closes and flushes.
 */
#include "cli/run_output.h"

#include <cstring>

#include "cli/language.h"
#include "cli/terminal_text.h"
#include "engine/option_boxes.h"
#include "engine/web/url_passwords.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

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

}  // namespace

std::string TooManyOpenFilesText(const TooManyOpenFiles& lack) {
  using Lack = TooManyOpenFiles::Lack;
  std::int64_t limit = static_cast<std::int64_t>(lack.limit());
  switch (lack.lack()) {
    case Lack::kProcess:
      // A limit of 0 stands for one that is not known, so the text leaves the number out.
      if (limit == 0)
        return TranslatedText("cannot open '%s': too many open files; the run stopped there",
                              {lack.path()});
      return TranslatedText(
          "cannot open '%s': too many open files (at most %d for this process, ulimit -n); the "
          "run stopped there",
          {lack.path(), limit});
    case Lack::kSystem:
      return TranslatedText(
          "cannot open '%s': too many open files in the whole system; the run stopped there",
          {lack.path()});
    case Lack::kConnection:
      return TranslatedText(
          "no descriptor is left for a connection to a server: too many open files (at most %d "
          "for this process, ulimit -n); the run stopped there",
          {limit});
    case Lack::kUnsaid:
      break;
  }
  // Reached for kUnsaid, where the exception's own text is all there is to show.
  return lack.what();
}

std::string WriterError(const TextWriter& writer) {
  // The failure is recognised by its exact English words, so that a whole sentence can be
  // translated. A wording that is not listed here leaves `format` null, and the writer's own
  // English error is given instead.
  const char* format = nullptr;
  if (writer.failure() == "cannot be created")
    format = Translated("'%s' cannot be created: %s");
  else if (writer.failure() == "cannot be written")
    format = Translated("'%s' cannot be written: %s");
  else if (writer.failure() == "cannot be closed")
    format = Translated("'%s' cannot be closed: %s");
  else if (writer.failure() == "cannot be replaced")
    format = Translated("'%s' cannot be replaced: %s");
  if (format == nullptr)
    return writer.error();
  std::string text;
  FormatText(text, format, {writer.path(), std::strerror(writer.failureNumber())});
  return text;
}

void PrintMessage(std::ostream& out, std::ostream& err, std::string_view text) {
  // Flushed first, so that result lines written earlier come out before the message when both
  // streams go to one terminal.
  out.flush();
  err << kProgram;
  WriteEscaped(err, DisplayToUtf8(text));
  err << '\n';
}

RunOutput::RunOutput(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                     const TerminalInfo& terminal, TextWriter* resultFile, MachineReport* report,
                     FileSystem& files, const OutputFiles& outputs)
    : commandLine_(commandLine),
      out_(out),
      err_(err),
      terminal_(terminal),
      resultFile_(resultFile),
      report_(report),
      reportOnStandardOutput_(report != nullptr &&
                              zarvinek::ReportTakesStandardOutput(commandLine)),
      files_(files),
      outputs_(outputs) {
  // The line needs a terminal on the error stream. Standard output is handed over for flushing
  // only when it is a terminal as well, since otherwise the two cannot mix on the screen.
  if (terminal.errIsTerminal && !commandLine.quiet) {
    progress_.emplace(err, terminal.columns, terminal.outIsTerminal ? &out : nullptr);
    if (terminal.term == "dumb")
      progress_->UsePlainErase();
  }
}

void RunOutput::AddResultLine(std::string_view line, std::string_view remark) {
  if (!reportOnStandardOutput_) {
    BeforeOutput();
    // One write for the line and its line feed: a run lists hundreds of
    // thousands of lines, and each call on the stream costs more than the
    // copy into the reused text.
    lineText_.clear();
    if (remark.empty()) {
      AppendEscapedLine(lineText_, line);
    } else {
      // The remark is for standard output alone: the result file below gets the bare line.
      lineText_.append(Escaped(line));
      AppendEscapedLine(lineText_, remark);
    }
    out_.write(lineText_.data(), static_cast<std::streamsize>(lineText_.size()));
  }
  if (resultFile_ != nullptr) {
    // The old program's Save keeps the bytes of the list; web mode's file
    // is a report like any other, and shows no password.
    if (commandLine_.web && web::MaskUrlPasswords(line, maskedLine_))
      line = maskedLine_;
    resultFile_->Write(line);
    resultFile_->Write("\n");
  }
}

// `shown` is written as it stands, without the escaping that AddResultLine does, so it has to come
// ready for the terminal. When it is null, standard output gets nothing, but the result file still
// gets `line`.
void RunOutput::AddResultLineShown(std::string_view line, const std::string* shown) {
  if (!reportOnStandardOutput_ && shown != nullptr) {
    BeforeOutput();
    lineText_.assign(*shown).push_back('\n');
    out_.write(lineText_.data(), static_cast<std::streamsize>(lineText_.size()));
  }
  if (resultFile_ != nullptr) {
    if (web::MaskUrlPasswords(line, maskedLine_))
      line = maskedLine_;
    resultFile_->Write(line);
    resultFile_->Write("\n");
  }
}

// Callers have to test for null, which means that the report owns standard output. Otherwise the
// progress line is already gone when the stream is handed out.
std::ostream* RunOutput::TextOut() {
  if (reportOnStandardOutput_)
    return nullptr;
  BeforeOutput();
  return &out_;
}

void RunOutput::DocumentStarted(std::string_view path, const CheckTally& tally) {
  // Asked before the document is read, and before anything of it is
  // written: a document reached by a link may be an output too.
  if (const OutputFiles::Output* output = outputs_.Of(files_, path))
    throw DocumentIsAnOutput{OutputIsDocument(*output, path, false), tally};
  if (report_ != nullptr)
    report_->AddCheckedDocument(path);
  if (report_ != nullptr && commandLine_.checkedBoxes.count(kBoxProcessedFiles) != 0) {
    BeforeOutput();
    report_->AddProcessedDocument(path);
  }
}

void RunOutput::AddTestedTarget(std::string_view target) {
  targetKey_.assign(target);  // reused: no allocation for a target met before
  // Orphans later adds this set to the paths met, so a target has to be given here to be spared
  // from the list of orphans.
  if (testedTargets_.count(targetKey_) == 0)
    testedTargets_.insert(targetKey_);
}

void RunOutput::TargetMet(std::string_view target, const CheckTally& tally) {
  if (!outputs_.HasResultFile())
    return;
  targetKey_.assign(target);
  // Each distinct spelling is compared once: a page linked a thousand times costs one question to
  // the disk, and the other 999 calls end here.
  if (!targetsCompared_.insert(targetKey_).second)
    return;
  if (const OutputFiles::Output* output = outputs_.ResultFileOf(files_, target))
    throw DocumentIsAnOutput{OutputIsTarget(*output, target), tally};
}

void RunOutput::Message(std::string_view text, bool onlyANote, std::string_view shown) {
  // Erased even when standard output is no terminal, because the message goes to the error stream,
  // where the line is.
  if (progress_)
    progress_->Erase();
  // The report is given the English text whatever the language of the terminal; `shown` is the
  // translation, and when it is empty the English is printed.
  if (report_ != nullptr) {
    if (onlyANote)
      report_->AddNote(text);
    else
      report_->AddMessage(text);
  }
  PrintMessage(out_, err_, shown.empty() ? text : shown);
}

void RunOutput::Message(const MessageText& message, bool onlyANote) {
  Message(message.English(), onlyANote, TranslatedMessage(message));
}

// Standard output and the progress line share the terminal: the line goes
// before anything is written there, and comes back at its next drawing.
void RunOutput::BeforeOutput() {
  if (progress_ && terminal_.outIsTerminal)
    progress_->Erase();
}

ProgressLine* RunOutput::DueProgress() {
  // Null both when there is no line and when it is too early to draw, so that the caller can
  // gather the counters only when they will be shown.
  return progress_ && progress_->Due() ? &*progress_ : nullptr;
}

void RunOutput::EndProgress() {
  if (progress_)
    progress_->Erase();
  // With the line destroyed, later output and messages find nothing to erase and DueProgress gives
  // null.
  progress_.reset();
}

int RunOutput::StopAtOutput(const DocumentIsAnOutput& refused) {
  return StopRun(refused.message.English(), TranslatedMessage(refused.message), refused.tally);
}

int RunOutput::StopForTooManyOpenFiles(const TooManyOpenFiles& lack) {
  // The exception brings no counters, unlike DocumentIsAnOutput, so the ones kept in tallySoFar_
  // are used.
  return StopRun(lack.what(), TooManyOpenFilesText(lack), tallySoFar_);
}

// The order matters: the progress line goes first, the result file is discarded before the message
// says that it was not changed, and the message reaches the report before Finish closes it. Both
// wordings get the same addition, one for the report and one for the terminal.
int RunOutput::StopRun(std::string english, std::string shown, const CheckTally& tally) {
  EndProgress();
  if (resultFile_ != nullptr) {
    resultFile_->Discard();
    constexpr const char* kUnchanged = MessageToTranslate("; the result file was not changed");
    english += kUnchanged;
    shown += Translated(kUnchanged);
  }
  Message(english, false, shown);
  // A report on standard output ends well-formed, with the counters so
  // far, and the message is one of its notifications; the report files are
  // left as they were, as the result file is.
  if (reports_ != nullptr)
    reports_->Discard();
  if (report_ != nullptr)
    report_->Finish(tally, nullptr);
  out_.flush();
  return kExitTrouble;
}

// Needs orphansDirectory to be set, as it is read without a test, and adds the program's own files
// and the tested targets to the caller's `met`. It belongs before EndRun closes the result file,
// while the temporary file may still lie in the directory.
std::vector<std::string> RunOutput::Orphans(MetPaths& met) {
  // The result file of -o (and its temporary file) and the file of
  // standard output are the program's own, no orphans.
  if (commandLine_.outputPath)
    met.Add(*commandLine_.outputPath);
  if (resultFile_ != nullptr && !resultFile_->temporaryPath().empty())
    met.Add(resultFile_->temporaryPath());  // the result file, until the run ends
  for (const std::string& target : testedTargets_)
    met.Add(target);
  std::vector<MessageText> errors;
  std::vector<std::string> orphans =
      FindOrphanFiles(files_, *commandLine_.orphansDirectory, met, errors);
  // Standard output is known by device and inode only, not by a path that `met` could hold, so its
  // file is taken out after the search.
  if (terminal_.outFile) {
    std::erase_if(orphans, [&](const std::string& path) {
      return IsSameFile(files_, path, terminal_.outFile->first, terminal_.outFile->second);
    });
  }
  for (const MessageText& error : errors)
    Message(error);
  return orphans;
}

void RunOutput::Finish(const CheckTally& tally, const std::vector<std::string>* orphans,
                       std::string_view statistics) {
  // The report is finished in either case; the plain text after it is left out when the report
  // itself is on standard output, as it would follow the end of the report there.
  if (report_ != nullptr)
    report_->Finish(tally, orphans);
  if (reportOnStandardOutput_)
    return;
  if (orphans != nullptr)
    WriteOrphansAsText(out_, *commandLine_.orphansDirectory, *orphans);
  if (!statistics.empty())
    out_ << '\n' << statistics << '\n';
}

bool RunOutput::CloseReportFiles() {
  std::string error;
  // Without report files there is nothing that could fail, and that counts as success.
  if (reports_ == nullptr || reports_->Close(error))
    return true;
  PrintMessage(out_, err_, error);
  return false;
}

int StatusOfRun(RunOutput& output, const CheckTally& tally, Count documentsNotOpened,
                const char* nothingChecked) {
  // A run that processed no document is trouble, not a clean result, even with no broken link.
  // Otherwise one broken link or one unopened document is enough: 12 processed, 0 broken and 1 not
  // opened give kExitProblems.
  if (tally.documentsProcessed == 0) {
    output.Message(nothingChecked, false, Translated(nothingChecked));
    return kExitTrouble;
  }
  return tally.brokenCount > 0 || documentsNotOpened > 0 ? kExitProblems : kExitClean;
}

int EndRun(RunOutput& output, int status, const CheckTally& tally,
           const std::vector<std::string>* orphans, std::string_view statistics,
           TextWriter* resultFile, std::ostream& out, std::ostream& err) {
  // Finish still writes to `out`, so it has to come before the flush. A failure in one step does
  // not keep the later ones from running; it only replaces the status by kExitTrouble, which
  // nothing after it lowers again.
  output.Finish(tally, orphans, statistics);
  if (resultFile != nullptr && !resultFile->Close()) {
    PrintMessage(out, err, WriterError(*resultFile));
    status = kExitTrouble;
  }
  if (!output.CloseReportFiles())
    status = kExitTrouble;
  // The stream keeps its error state, so this also catches a result line that failed to be written
  // earlier in the run, not only a failure of this flush.
  if (!out.flush()) {
    err << kProgram << Translated("the result lines could not be written to standard output")
        << '\n';
    status = kExitTrouble;
  }
  return status;
}

}  // namespace zarvinek
