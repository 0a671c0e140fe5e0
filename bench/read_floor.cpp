// The floor that a whole-site check is measured against: reading every
// document of the site once and asking once about every distinct link
// target, with nothing scanned, resolved or reported.
//
//   read_floor DOCUMENTS TARGETS
//
// DOCUMENTS and TARGETS are files of paths, one a line (as a run names
// them: relative paths from the working directory). Each document is read
// as the run's reader reads it (open, reads of 256 KiB, close), and each
// target is asked with one stat. Prints what it read and found, so that a
// wrong list shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

bool ReadLines(const char* file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> documents;
  std::vector<std::string> targets;
  if (argc != 3 || !ReadLines(argv[1], documents) || !ReadLines(argv[2], targets)) {
    std::fprintf(stderr, "usage: read_floor DOCUMENTS TARGETS (files of paths, one a line)\n");
    return 2;
  }
  auto buffer = std::make_unique<char[]>(kBufferSize);
  unsigned long long bytes = 0;
  std::size_t opened = 0;
  for (const std::string& path : documents) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    ++opened;
    for (ssize_t got; (got = ::read(fd, buffer.get(), kBufferSize)) > 0;)
      bytes += std::size_t(got);
    ::close(fd);
  }
  std::size_t found = 0;
  for (const std::string& path : targets) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
      ++found;
  }
  std::printf("%zu of %zu documents read, %llu bytes; %zu of %zu targets found\n", opened,
              documents.size(), bytes, found, targets.size());
  return 0;
}
