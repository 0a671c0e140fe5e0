#include "cli/check_command.h"

#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "engine/check_host.h"
#include "engine/check_run.h"
#include "engine/document_list.h"
#include "platform/codepage.h"
#include "platform/files.h"

#ifndef ZARVINEK_VERSION
#define ZARVINEK_VERSION "unknown"
#endif

namespace zarvinek {
namespace {

constexpr std::string_view kProgram = "zarvinek-check: ";
// The depth field of the window holds at most this many bytes.
constexpr std::size_t kDepthTextLimit = 1022;

// Writes a message of the program's own (code page 1250, or bytes of the
// file system) to the terminal.
void Tell(std::ostream& out, std::ostream& err, std::string_view text) {
  out.flush();  // so that messages and result lines keep their order on a terminal
  err << kProgram << DisplayToUtf8(text) << '\n';
}

// The window's boxes and message boxes, on the terminal: result lines and
// statistics to `out`, every other message to `err`; the question about the
// directory file is answered by --yes, and Retry/Cancel always by Cancel.
class TerminalHost final : public CheckHost {
 public:
  TerminalHost(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               TextWriter* resultFile)
      : commandLine_(commandLine), out_(out), err_(err), resultFile_(resultFile) {}

  bool IsBoxChecked(int id) override { return commandLine_.checkedBoxes.count(id) != 0; }
  std::string DepthText() override { return commandLine_.depthText.substr(0, kDepthTextLimit); }

  void AddResultLine(std::string_view line) override {
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
    if (resultFile_ != nullptr) {
      resultFile_->Write(line);
      resultFile_->Write("\n");
    }
  }

  void ShowInformation(std::string_view text) override { Tell(out_, err_, text); }
  bool AskYesNo(std::string_view text) override {
    Tell(out_, err_, text);
    return commandLine_.yes;
  }
  bool AskRetryCancel(std::string_view text) override {
    Tell(out_, err_, text);
    ++documentsNotOpened_;
    return false;
  }
  void ShowStatistics(std::string_view text) override {
    out_ << '\n' << DisplayToUtf8(text) << '\n';
  }

  int documentsNotOpened() const { return documentsNotOpened_; }

 private:
  const CommandLine& commandLine_;
  std::ostream& out_;
  std::ostream& err_;
  TextWriter* resultFile_;
  int documentsNotOpened_ = 0;
};

std::string_view LastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  CommandLine commandLine;
  std::string error;
  if (!ParseCommandLine(args, commandLine, error)) {
    err << kProgram << error << "\n"
        << "Try 'zarvinek-check --help' for more information.\n";
    return kExitTrouble;
  }
  if (commandLine.help) {
    out << UsageText();
    return out.flush() ? kExitClean : kExitTrouble;
  }
  if (commandLine.version) {
    out << "zarvinek-check " ZARVINEK_VERSION "\n";
    return out.flush() ? kExitClean : kExitTrouble;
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
    TerminalHost host(commandLine, out, err, nullptr);
    RunCheck(list, host, directoryFilePath, directoryFileName);
    if (!directoryFilePath.empty()) {
      err << kProgram << "no FILE given; add --yes to check the directory file itself\n";
    }
    return kExitTrouble;
  }

  TextWriter resultFile;
  if (commandLine.outputPath && !resultFile.Create(*commandLine.outputPath)) {
    Tell(out, err, resultFile.error());
    return kExitTrouble;
  }
  TerminalHost host(commandLine, out, err, commandLine.outputPath ? &resultFile : nullptr);
  CheckTally tally = RunCheck(list, host, directoryFilePath, directoryFileName);

  int status = tally.brokenCount > 0 || host.documentsNotOpened() > 0 ? kExitProblems : kExitClean;
  if (tally.documentsProcessed == 0) {
    Tell(out, err, "nothing was checked: the depth limit refuses even the directory file");
    status = kExitTrouble;
  }
  if (commandLine.outputPath && !resultFile.Close()) {
    Tell(out, err, resultFile.error());
    status = kExitTrouble;
  }
  if (!out.flush()) {
    err << kProgram << "the result lines could not be written to standard output\n";
    status = kExitTrouble;
  }
  return status;
}

}  // namespace zarvinek
