/*
 * Tests a file's mode, and reads a whole file in steps through the virtual open and read calls.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

namespace zarvinek {

bool FileVersion::IsRegularFile() const {
  return S_ISREG(mode);
}

bool FileSystem::ReadWholeFile(std::string_view path, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<ReadableFile> file = OpenForReading(path);
  if (file == nullptr)
    return false;
  constexpr std::size_t kStep = 256 * 1024;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kStep);
    const std::ptrdiff_t got =
        file->Read({reinterpret_cast<std::uint8_t*>(bytes.data()) + had, kStep});
    // Cuts off what a short read left unfilled; after a failure, the bytes read before it stay.
    bytes.resize(had + (got > 0 ? std::size_t(got) : 0));
    if (got == 0)
      return true;
    if (got < 0)
      return false;
  }
}

}  // namespace zarvinek
