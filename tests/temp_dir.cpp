/*
 * Makes the files that tests work on and cleans up after them. Both classes undo in the destructor
 * what the constructor did, and neither destructor throws, so a failing test still unwinds.
 */
#include "tests/temp_dir.h"

#include <errno.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zarvinek::testing {

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so it needs a string of its own that can be written to.
  std::string pattern = (std::filesystem::temp_directory_path() / "zarvinek-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a directory " + pattern + ": " + std::strerror(errno));
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(std::string_view relative) const {
  // An absolute `relative` would replace path_ altogether, as operator/ does.
  return (path_ / std::filesystem::path(relative)).string();
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  std::filesystem::path full = path_ / std::filesystem::path(relative);
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

std::string TempDir::MakeDirectory(std::string_view relative) const {
  std::filesystem::path full = path_ / std::filesystem::path(relative);
  std::filesystem::create_directories(full);
  return full.string();
}

// The old directory is saved before the change. The working directory belongs to the whole
// process, so other threads see it move too.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // A file that does not open yields no characters, hence the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zarvinek::testing
