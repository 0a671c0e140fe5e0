/*
 * Builds the final list of files aside: plain names keep their place, and each list is spliced in
 * where it is named. Both loops share one reader of standard input. The result replaces
 * commandLine.files only on success; after a failure some of the old names may already be moved
 * from.
 */
#include "cli/file_lists.h"

#include <fstream>
#include <vector>

#include "cli/language.h"

namespace zarvinek {
namespace {

constexpr std::string_view kStandardInput = "-";

// Appends the files that `list` names; false when it could not be read to
// its end.
bool ReadList(std::istream& list, std::vector<std::string>& files) {
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Tested after the CR is gone, so a line of nothing but CR LF counts as empty.
    if (!line.empty())
      files.push_back(line);
  }
  // Reaching the end of the input also stops getline, so only badbit tells a failed read.
  return !list.bad();
}

}  // namespace

bool ExpandFileLists(CommandLine& commandLine, std::istream& in, std::string& error) {
  bool inRead = false;
  auto readIn = [&](std::vector<std::string>& files) {
    if (inRead)
      return true;
    inRead = true;
    if (ReadList(in, files))
      return true;
    error = Translated("cannot read the list of files from standard input");
    return false;
  };
  std::vector<std::string> files;
  for (std::string& file : commandLine.files) {
    if (file != kStandardInput)
      files.push_back(std::move(file));
    else if (!readIn(files))
      return false;
  }
  for (const std::string& path : commandLine.fileLists) {
    if (path == kStandardInput) {
      if (!readIn(files))
        return false;
      continue;
    }
    std::ifstream list(path, std::ios::binary);
    if (!list || !ReadList(list, files)) {
      error = TranslatedText("--files-from: cannot read the list of files '%s'", {path});
      return false;
    }
  }
  commandLine.files = std::move(files);
  return true;
}

}  // namespace zarvinek
