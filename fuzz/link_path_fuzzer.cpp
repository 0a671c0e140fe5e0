// Fuzzes ResolveLinkPath. The input is a flag byte (bit 0: no referring
// path, bit 1: no link) and then the referring path, the link and the
// directory file name, separated by zero bytes. The directory query meets
// a small tree (directories d, d/e and D, a file f, a link to a directory)
// in a temporary working directory, so that directory links are completed.
// Properties checked beyond "no crash":
//   - folding only removes: the result is no longer than the joined path
//     plus '/' and the directory file name;
//   - no "." component is left: no "./" at the start or behind a '/';
//   - with no link, the result is the referring path as it stands.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
  return 0;
}
