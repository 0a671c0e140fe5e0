// The files that a run of zarvinek-check writes to, and the rule that none
// of them may be a document of the same run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_options.h"
#include "engine/message_text.h"
#include "platform/file_system.h"

namespace zarvinek {

/// The result file of -o (when it exists) and the file that standard output
/// goes to, by identity. Neither may be a document of the run, however its
/// path is spelled: the result file would replace the document, and a
/// report written into a document would be read back by its own run.
class OutputFiles final {
 public:
  struct Output {
    FileIdentity identity;
    /// The path of -o; empty for standard output.
    std::string resultPath;
    /// The path of a file of --report; empty for the others.
    std::string reportPath = {};
  };

  /// Finds the outputs: `standardOutput`, the regular file that standard
  /// output goes to (if any), and the file that `outputPath` names (if it
  /// exists). Returns false with `error` set when the run is to be refused
  /// at once: the result file is the file of standard output (its lines
  /// would go to a file that the renaming takes away), or one of `starts`,
  /// the documents that the run begins with, is an output. The files of
  /// --report, `reportPaths`, are outputs as the result file is.
  bool Find(FileSystem& files, std::optional<FileIdentity> standardOutput,
            const std::optional<std::string>& outputPath, std::span<const std::string_view> starts,
            MessageText& error, std::span<const std::string> reportPaths = {});

  /// The output that `path` names, or null; asks nothing of the disk when
  /// there is none.
  const Output* Of(FileSystem& files, std::string_view path) const;

  /// The result file when `path` names it (the result file existed before
  /// the run), or null; asks nothing of the disk when there is none.
  const Output* ResultFileOf(FileSystem& files, std::string_view path) const;
  bool HasResultFile() const { return resultFile_ != kNone; }

 private:
  static constexpr std::size_t kNone = std::size_t(-1);
  std::vector<Output> outputs_;
  std::size_t resultFile_ = kNone;  // into outputs_
};

/// "the result file 'x' is the document 'y' of the run: the run stopped
/// there", or, `before` the run, "...: nothing was checked or written".
MessageText OutputIsDocument(const OutputFiles::Output& output, std::string_view document,
                             bool before);

/// "the result file 'x' is 'y', which a link of the run leads to: the run
/// stopped there".
MessageText OutputIsTarget(const OutputFiles::Output& output, std::string_view target);

/// Thrown by a host when the run meets a document that is one of its
/// outputs, before the document is read: the run ends there, with its
/// counters as they stood.
struct DocumentIsAnOutput {
  MessageText message;
  CheckTally tally;
};

}  // namespace zarvinek
