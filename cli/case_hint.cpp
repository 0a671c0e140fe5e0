/*
 * Rebuilds a missing target one component at a time, replacing each name that does not exist with
 * the one on disk that folds to the same capitals. Find carries the corrected prefix forward, so a
 * later component is looked up in the real directory. NameFoldingCase answers from directories_,
 * which it fills at the first question about a directory.
 */
#include "cli/case_hint.h"

#include <filesystem>
#include <system_error>

namespace zarvinek {
namespace fs = std::filesystem;
namespace {

std::string FoldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::path(path.empty() ? "." : path), ignored);
}

}  // namespace

const std::string* CaseHintFinder::NameFoldingCase(const std::string& directory,
                                                   std::string_view name) {
  auto [names, isNew] = directories_.try_emplace(directory);
  if (isNew) {
    std::error_code error;
    // An empty prefix means the current directory. One that cannot be read leaves an empty map, so
    // it is not tried again.
    fs::directory_iterator entries(fs::path(directory.empty() ? "." : directory), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      std::string candidate = entries->path().filename().native();
      auto [slot, added] = names->second.try_emplace(FoldAscii(candidate), candidate);
      // Directory order is unspecified, so the smallest name is kept: "OK.html" wins over
      // "Ok.html".
      if (!added && candidate < slot->second)
        slot->second = std::move(candidate);
    }
  }
  auto found = names->second.find(FoldAscii(name));
  return found == names->second.end() ? nullptr : &found->second;
}

std::optional<std::string> CaseHintFinder::Find(std::string_view target) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as existing and gets no hint.
  if (target.empty() || fs::exists(fs::symlink_status(fs::path(std::string(target)), ignored)))
    return std::nullopt;
  std::string hint;
  bool changed = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos)
      end = target.size();
    std::string_view component = target.substr(start, end - start);
    std::size_t directoryLength = hint.size();
    hint.append(component);
    if (!component.empty() && component != "." && component != ".." && !Exists(hint)) {
      std::string directory = hint.substr(0, directoryLength);
      const std::string* name = NameFoldingCase(directory, component);
      if (name == nullptr)
        return std::nullopt;
      // For "img/a.PNG" with "Img/A.png" on disk, hint becomes "Img", then "Img/A.png".
      hint = directory + *name;
      changed = true;
    }
    if (end == target.size())
      break;
    hint += '/';
    start = end + 1;
  }
  if (!changed || !fs::is_regular_file(fs::path(hint), ignored))
    return std::nullopt;
  return hint;
}

}  // namespace zarvinek
