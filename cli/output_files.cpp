#include "cli/output_files.h"

namespace zarvinek {

bool OutputFiles::Find(FileSystem& files, std::optional<FileIdentity> standardOutput,
                       const std::optional<std::string>& outputPath,
                       std::span<const std::string_view> starts, std::string& error,
                       std::span<const std::string> reportPaths) {
  if (standardOutput)
    outputs_.push_back({*standardOutput, "standard output"});
  if (outputPath) {
    if (std::optional<FileIdentity> identity = files.IdentityOf(*outputPath)) {
      std::string description = "the result file '" + *outputPath + "'";
      if (identity == standardOutput) {
        error = description + " is the file of standard output: nothing was checked";
        return false;
      }
      resultFile_ = outputs_.size();
      outputs_.push_back({*identity, std::move(description)});
    }
  }
  for (const std::string& path : reportPaths) {
    if (std::optional<FileIdentity> identity = files.IdentityOf(path)) {
      std::string description = "the report file '";
      description.append(path).append("'");
      if (identity == standardOutput) {
        error = description + " is the file of standard output: nothing was checked";
        return false;
      }
      outputs_.push_back({*identity, std::move(description)});
    }
  }
  for (std::string_view start : starts) {
    if (const Output* output = Of(files, start)) {
      error = OutputIsDocument(*output, start) + ": nothing was checked or written";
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

std::string OutputIsTarget(const OutputFiles::Output& output, std::string_view target) {
  std::string text = output.description;
  text.append(" is '").append(target).append("', which a link of the run leads to");
  return text;
}

std::string OutputIsDocument(const OutputFiles::Output& output, std::string_view document) {
  std::string text = output.description;
  text.append(" is the document '").append(document).append("' of the run");
  return text;
}

}  // namespace zarvinek
