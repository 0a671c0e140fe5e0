// Fuzzes ResolveLinkPath. The input is a flag byte (bit 0: no referring
// path, bit 1: no link) and then the referring path, the link and the
// directory file name, separated by zero bytes. The directory query meets
// a small tree (directories d, d/e and D, a file f, a link to a directory)
// in a temporary working directory, so that directory links are completed.
//
// The result must equal that of a second, plainly written model of the
// resolution below: the same steps, but the path taken apart into its
// components and folded on a stack, where the resolution works on the text
// in place. Also checked, as plain properties:
//   - folding only removes: the result is no longer than the joined path
//     plus '/' and the directory file name;
//   - no "." component is left but a last one;
//   - with no link, the result is the referring path as it stands.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/link_path.h"
#include "fuzz/fuzz_check.h"
#include "platform/posix_file_system.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

void EnterSmallTree() {
  // The tree stays for the life of the process.
  static const testing::TempDir tree;
  const std::filesystem::path& root = tree.path();
  std::filesystem::create_directories(root / "d" / "e");
  std::filesystem::create_directories(root / "D");
  std::filesystem::create_directory_symlink("d", root / "l");
  FILE* file = std::fopen((root / "f").c_str(), "w");
  FUZZ_CHECK(file != nullptr, "f");
  std::fclose(file);
  std::filesystem::current_path(root);
}

// The next part of `rest` up to a zero byte (or its end), taken off it.
std::string_view TakePart(std::string_view& rest) {
  std::size_t zero = rest.find('\0');
  std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  return part;
}

// The components of `path` between its '/'s: "a//b/" gives "a", "", "b", "".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> components(1);
  for (char c : path) {
    if (c == '/')
      components.emplace_back();
    else
      components.back() += c;
  }
  return components;
}

// The resolution, step by step, as a reader of its rules would do it by
// hand.
std::string ModelOfResolution(std::optional<std::string_view> referring, std::string_view link,
                              std::string_view directoryFileName, FileSystem& files) {
  // 1. Joined to the referring document's directory, unless the link
  //    begins with '/' or the referring path has no '/'.
  std::string path;
  if (referring && !link.starts_with('/') && referring->find('/') != std::string_view::npos)
    path = std::string(referring->substr(0, referring->rfind('/') + 1));
  path += link;
  // 2. Cut at the first '#', then at the first '?'.
  for (char mark : {'#', '?'}) {
    if (std::size_t at = path.find(mark); at != std::string::npos)
      path.resize(at);
  }
  // 3. A directory gets the directory file name, asked before folding.
  if (!path.empty() && path.back() == '/')
    path += directoryFileName;
  else if (files.IsDirectory(path))
    path += "/" + std::string(directoryFileName);
  // 4. Each ".." with a '/' on both sides takes the component before it
  //    away with it, unless that is a ".." that stays (nothing to climb
  //    from); a ".." with nothing before it stays too.
  std::vector<std::string> components = Components(path);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool climbs = components[i] == ".." && i > 0 && i + 1 < components.size();
    if (climbs && !kept.empty() && kept.back() != "..")
      kept.pop_back();
    else
      kept.push_back(components[i]);
  }
  // 5. Every "." component goes, but a last one (no '/' behind it).
  std::string result;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const bool last = i + 1 == kept.size();
    if (kept[i] == "." && !last)
      continue;
    result += kept[i];
    if (!last)
      result += '/';
  }
  return result;
}

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  static const bool entered = (EnterSmallTree(), true);
  (void)entered;
  if (size == 0)
    return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest = fuzz::AsText(data + 1, size - 1);
  std::optional<std::string_view> referring = TakePart(rest);
  std::optional<std::string_view> link = TakePart(rest);
  const std::string_view directoryFileName = TakePart(rest);
  if (flags & 1)
    referring.reset();
  if (flags & 2)
    link.reset();

  std::string output = "left over from the previous link";
  PosixFileSystem files;
  ResolveLinkPath(output, referring, link, directoryFileName, files);

  if (!link) {
    FUZZ_CHECK(output == referring.value_or(""), output);
    return 0;
  }
  const std::size_t joined = (referring ? referring->size() : 0) + link->size();
  FUZZ_CHECK(output.size() <= joined + 1 + directoryFileName.size(), output);
  FUZZ_CHECK(!output.starts_with("./"), output);
  FUZZ_CHECK(output.find("/./") == std::string::npos, output);
  const std::string model = ModelOfResolution(referring, *link, directoryFileName, files);
  FUZZ_CHECK(output == model, output + "\n  but the model gives\n  " + model);
  return 0;
}
