#include "cli/case_hint.h"

#include <filesystem>
#include <system_error>

namespace zarvinek {
namespace fs = std::filesystem;
namespace {

bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::path(path.empty() ? "." : path), ignored);
}

// The first name in `directory` (byte order) equal to `name` but for the
// case of a-z, or nothing.
std::optional<std::string> FindNameFoldingCase(const std::string& directory,
                                               std::string_view name) {
  std::optional<std::string> found;
  std::error_code error;
  fs::directory_iterator entries(fs::path(directory.empty() ? "." : directory), error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::string candidate = entries->path().filename().native();
    if (EqualFoldingAscii(candidate, name) && (!found || candidate < *found))
      found = std::move(candidate);
  }
  return found;
}

}  // namespace

std::optional<std::string> FindCaseHint(std::string_view target) {
  std::error_code ignored;
  if (target.empty() || fs::exists(fs::symlink_status(fs::path(std::string(target)), ignored)))
    return std::nullopt;
  std::string hint;
  bool changed = false;
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos)
      end = target.size();
    std::string_view component = target.substr(start, end - start);
    std::string directory = hint;
    std::string candidate = hint;
    candidate.append(component);
    if (component.empty() || component == "." || component == ".." || Exists(candidate)) {
      hint = std::move(candidate);
    } else {
      std::optional<std::string> name = FindNameFoldingCase(directory, component);
      if (!name)
        return std::nullopt;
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
