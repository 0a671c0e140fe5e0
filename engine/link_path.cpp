#include "engine/link_path.h"

namespace zarvinek {
namespace {

constexpr std::size_t kNone = std::string::npos;
// A step up to the parent directory, with the slashes that make it a
// whole component, and a step that stays in the same directory.
constexpr std::string_view kParentStep = "/../";
constexpr std::string_view kCurrentStep = "./";

// The referring document's directory (its path up to and including the last
// '/') followed by the link. A link that begins with '/', or a referring path
// that is absent or holds no '/', gives the link alone.
void JoinToReferringDirectory(std::string& output, std::optional<std::string_view> referringPath,
                              std::string_view link) {
  output.clear();
  if (referringPath && !link.starts_with('/')) {
    const std::size_t lastSlash = referringPath->rfind('/');
    if (lastSlash != kNone)
      output.append(referringPath->substr(0, lastSlash + 1));
  }
  output.append(link);
}

void CutAtFirst(std::string& path, char mark) {
  const std::size_t at = path.find(mark);
  if (at != kNone)
    path.resize(at);
}

// Asked before any folding: the file system itself resolves "." and ".." for
// the question, which may answer differently from the textual folding below.
void CompleteDirectoryPath(std::string& path, std::string_view directoryFileName,
                           FileSystem& files) {
  if (path.ends_with('/')) {
    path.append(directoryFileName);
  } else if (files.IsDirectory(path)) {
    path.push_back('/');
    path.append(directoryFileName);
  }
}

// Removes each "/../" together with the component before it. The component
// runs from behind the last '/' between the search position and the "/../"
// (or from the search position itself), so it never reaches back past a ".."
// that had nothing to fold with. A ".." component stays and the search moves
// onto it; any other component, a "." or an empty one included, is removed
// and the search stays, so that B/C/../../ folds twice. A name such as "..X"
// is a name like any other.
void FoldParentSteps(std::string& path) {
  std::size_t searchFrom = 0;
  while (true) {
    const std::size_t step = path.find(kParentStep, searchFrom);
    if (step == kNone)
      return;
    const std::string_view before = std::string_view(path).substr(searchFrom, step - searchFrom);
    const std::size_t slash = before.rfind('/');
    const std::size_t componentStart = slash == kNone ? searchFrom : searchFrom + slash + 1;
    if (std::string_view(path).substr(componentStart, step - componentStart) == "..") {
      searchFrom = step + 1;
    } else {
      path.erase(componentStart, step + kParentStep.size() - componentStart);
    }
  }
}

// Removes every whole "." component: a "./" at the start of the path or right
// behind a '/'. A "./" behind any other byte belongs to a name ("a./b" names
// another file than "ab") or ends a "../", and stays.
void FoldCurrentSteps(std::string& path) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = path.find(kCurrentStep, from);
    if (at == kNone)
      return;
    if (at == 0 || path[at - 1] == '/') {
      path.erase(at, kCurrentStep.size());
      from = at;
    } else {
      from = at + kCurrentStep.size();
    }
  }
}

}  // namespace

void ResolveLinkPath(std::string& output, std::optional<std::string_view> referringPath,
                     std::optional<std::string_view> link, std::string_view directoryFileName,
                     FileSystem& files) {
  if (!link) {
    output.assign(referringPath.value_or(std::string_view()));
    return;
  }
  JoinToReferringDirectory(output, referringPath, *link);
  CutAtFirst(output, '#');
  CutAtFirst(output, '?');
  CompleteDirectoryPath(output, directoryFileName, files);
  FoldParentSteps(output);
  FoldCurrentSteps(output);
}

}  // namespace zarvinek
