/*
 * Gathers the identities of the files that a run writes to and compares paths with them, so that
 * two spellings of one file count as one. Find fills the list and refuses a clash that exists
 * before the run; Of and ResultFileOf answer from that list for paths met later, so Find has to
 * come first. The functions at the end word the message that goes with a refusal.
 */
#include "cli/output_files.h"

namespace zarvinek {

// Entries are appended and nothing is cleared, so a second call on the same object would add to
// the list of the first.
bool OutputFiles::Find(FileSystem& files, std::optional<FileIdentity> standardOutput,
                       const std::optional<std::string>& outputPath,
                       std::span<const std::string_view> starts, MessageText& error,
                       std::span<const std::string> reportPaths) {
  if (standardOutput)
    outputs_.push_back({*standardOutput, {}});
  if (outputPath) {
    // A path that has no identity gets no entry, and resultFile_ then stays kNone.
    if (std::optional<FileIdentity> identity = files.IdentityOf(*outputPath)) {
      // An absent standardOutput equals no identity that was found, so this needs no test of its
      // own for it.
      if (identity == standardOutput) {
        error = EnglishMessage(
            "the result file '%s' is the file of standard output: nothing was checked",
            {*outputPath});
        return false;
      }
      // Taken before the push, this is the index that the new entry gets: 1 when standard output
      // is at 0, else 0.
      resultFile_ = outputs_.size();
      outputs_.push_back({*identity, *outputPath});
    }
  }
  for (const std::string& path : reportPaths) {
    if (std::optional<FileIdentity> identity = files.IdentityOf(path)) {
      if (identity == standardOutput) {
        error = EnglishMessage(
            "the report file '%s' is the file of standard output: nothing was checked", {path});
        return false;
      }
      outputs_.push_back({*identity, {}, path});
    }
  }
  // The starts come last, when the list is complete, so that one that is a report file is caught
  // as well.
  for (std::string_view start : starts) {
    if (const Output* output = Of(files, start)) {
      error = OutputIsDocument(*output, start, true);
      return false;
    }
  }
  return true;
}

const OutputFiles::Output* OutputFiles::Of(FileSystem& files, std::string_view path) const {
  if (outputs_.empty())
    return nullptr;
  std::optional<FileIdentity> identity = files.IdentityOf(path);
  for (const Output& output : outputs_) {
    if (identity && *identity == output.identity)
      return &output;
  }
  return nullptr;
}

const OutputFiles::Output* OutputFiles::ResultFileOf(FileSystem& files,
                                                     std::string_view path) const {
  if (resultFile_ == kNone)
    return nullptr;
  std::optional<FileIdentity> identity = files.IdentityOf(path);
  return identity && *identity == outputs_[resultFile_].identity ? &outputs_[resultFile_] : nullptr;
}

MessageText OutputIsTarget(const OutputFiles::Output& output, std::string_view target) {
  return EnglishMessage(
      "the result file '%s' is '%s', which a link of the run leads to: the run stopped there",
      {output.resultPath, std::string(target)});
}

MessageText OutputIsDocument(const OutputFiles::Output& output, std::string_view document,
                             bool before) {
  std::string path(document);
  // The path that is set tells the kind of output. The report comes first because its resultPath
  // is empty too, and the next test would take it for standard output.
  if (!output.reportPath.empty()) {
    return before ? EnglishMessage(
                        "the report file '%s' is the document '%s' of the run: nothing was "
                        "checked or written",
                        {output.reportPath, path})
                  : EnglishMessage(
                        "the report file '%s' is the document '%s' of the run: the run stopped "
                        "there",
                        {output.reportPath, path});
  }
  if (output.resultPath.empty()) {
    return before ? EnglishMessage(
                        "standard output is the document '%s' of the run: nothing was checked or "
                        "written",
                        {path})
                  : EnglishMessage(
                        "standard output is the document '%s' of the run: the run stopped there",
                        {path});
  }
  return before ? EnglishMessage(
                      "the result file '%s' is the document '%s' of the run: nothing was checked "
                      "or written",
                      {output.resultPath, path})
                : EnglishMessage(
                      "the result file '%s' is the document '%s' of the run: the run stopped "
                      "there",
                      {output.resultPath, path});
}

}  // namespace zarvinek
