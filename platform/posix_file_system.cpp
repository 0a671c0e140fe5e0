#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zarvinek {

static_assert(kLongestPathTheKernelTakes == PATH_MAX - 1);

namespace {

// Not every one of these is in <linux/magic.h> on every system.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseControlMagic = 0x65735543;

// File systems whose files the kernel makes up as they are read. Reading
// one may change the system or take what it reads away (/proc/kmsg drains
// the kernel log), so no document is read from them. devtmpfs reports
// itself as tmpfs and cannot be told apart, but it holds only devices,
// which are not regular files anyway.
bool IsPseudoFileSystemType(unsigned long type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case NSFS_MAGIC:
    case kConfigFsMagic:
    case kFuseControlMagic:
      return true;
    default:
      return false;
  }
}

// After `open` or `opendir` of `path` failed: no descriptor was left, the
// run's fault and not the file's, is thrown; every other failure is the
// file's own, returned as it is.
void ThrowIfOutOfDescriptors(const std::string& path) {
  const int error = errno;
  if (error != EMFILE && error != ENFILE)
    return;
  std::string message = "cannot open '" + path + "': too many open files";
  struct rlimit limit;
  std::uint64_t most = 0;
  if (error == ENFILE) {
    message += " in the whole system";
  } else if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    most = limit.rlim_cur;
    message += " (at most " + std::to_string(most) + " for this process, ulimit -n)";
  }
  throw TooManyOpenFiles(
      path, message + "; the run stopped there",
      error == ENFILE ? TooManyOpenFiles::Lack::kSystem : TooManyOpenFiles::Lack::kProcess, most);
}

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode))
    return FileKind::kRegular;
  if (S_ISDIR(mode))
    return FileKind::kDirectory;
  if (S_ISLNK(mode))
    return FileKind::kSymbolicLink;
  return FileKind::kOther;
}

// Opens `path` for reading when it names a regular file, and only then:
// asked first (unless `kindKnown`: the caller found it regular), so that a
// FIFO is never opened (opening one would release a writer waiting on it,
// and closing it again would drop what it wrote), and confirmed on the
// descriptor, since the path may have changed in between. The open itself
// never blocks. With `refusePseudoFiles`, a file on a file system that the
// kernel makes up is not kept either.
int OpenRegularFile(const std::string& path, bool refusePseudoFiles, bool kindKnown = false) {
  struct stat info;
  if (!kindKnown && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
    return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    ThrowIfOutOfDescriptors(path);
    return -1;
  }
  struct statfs system;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (refusePseudoFiles && (::fstatfs(fd, &system) != 0 ||
                             IsPseudoFileSystemType(static_cast<unsigned long>(system.f_type))))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class PosixReadableFile final : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : fd_(fd) {}
  ~PosixReadableFile() override { ::close(fd_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;

  std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got >= 0)
        return got;
      if (errno != EINTR)
        return -1;
    }
  }

  std::optional<std::uint64_t> Size() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
      return std::nullopt;
    return std::uint64_t(info.st_size);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ReadableFile> PosixFileSystem::OpenForReading(std::string_view path) {
  int fd = OpenRegularFile(std::string(path), true);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixReadableFile>(fd);
}

bool PosixFileSystem::CanOpenForReading(std::string_view path) {
  // A file of procfs and its kind passes: the test reads nothing of it.
  int fd = OpenRegularFile(std::string(path), false);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenKnownRegularFile(std::string_view path) {
  int fd = OpenRegularFile(std::string(path), true, true);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixReadableFile>(fd);
}

bool PosixFileSystem::CanOpenKnownRegularFile(std::string_view path) {
  int fd = OpenRegularFile(std::string(path), false, true);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

FileKind PosixFileSystem::KindOf(std::string_view path) {
  struct stat info;
  if (path.empty() || ::stat(std::string(path).c_str(), &info) != 0)
    return FileKind::kMissing;
  return KindOfMode(info.st_mode);
}

FileKind PosixFileSystem::KindOfEntry(std::string_view path) {
  struct stat info;
  if (path.empty() || ::lstat(std::string(path).c_str(), &info) != 0)
    return FileKind::kMissing;
  return KindOfMode(info.st_mode);
}

bool PosixFileSystem::ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                                    std::string& error) {
  entries.clear();
  const std::string directory(path);
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) {
    ThrowIfOutOfDescriptors(directory);
    error = std::strerror(errno);
    return false;
  }
  std::string entryPath;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr)
      break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    FileKind kind;
    switch (entry->d_type) {
      case DT_REG:
        kind = FileKind::kRegular;
        break;
      case DT_DIR:
        kind = FileKind::kDirectory;
        break;
      case DT_LNK:
        kind = FileKind::kSymbolicLink;
        break;
      case DT_UNKNOWN:  // some file systems do not say; ask the entry itself
        entryPath.assign(directory);
        if (!entryPath.empty() && entryPath.back() != '/')
          entryPath.push_back('/');
        entryPath.append(name);
        kind = KindOfEntry(entryPath);
        break;
      default:
        kind = FileKind::kOther;
        break;
    }
    entries.push_back({std::string(name), kind});
  }
  const int readError = errno;
  ::closedir(stream);
  if (readError != 0) {
    error = std::strerror(readError);
    return false;
  }
  return true;
}

std::optional<FileIdentity> PosixFileSystem::IdentityOf(std::string_view path) {
  struct stat info;
  if (path.empty() || ::stat(std::string(path).c_str(), &info) != 0)
    return std::nullopt;
  return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

std::optional<FileVersion> PosixFileSystem::VersionOf(std::string_view path) {
  struct stat info;
  if (path.empty() || ::stat(std::string(path).c_str(), &info) != 0)
    return std::nullopt;
  auto nanoseconds = [](const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return FileVersion{{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)},
                     std::uint64_t(info.st_size),
                     std::uint32_t(info.st_mode),
                     nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim)};
}

std::optional<std::string> PosixFileSystem::CanonicalPath(std::string_view path) {
  if (path.empty())
    return std::nullopt;
  // With a null buffer realpath allocates one of the length the path needs.
  char* resolved = ::realpath(std::string(path).c_str(), nullptr);
  if (resolved == nullptr)
    return std::nullopt;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

bool PosixFileSystem::IsOnPseudoFileSystem(std::string_view path) {
  struct statfs info;
  if (path.empty() || ::statfs(std::string(path).c_str(), &info) != 0)
    return false;
  return IsPseudoFileSystemType(static_cast<unsigned long>(info.f_type));
}

std::optional<FileIdentity> PosixFileSystem::IdentityOfOpenRegularFile(int descriptor) {
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

}  // namespace zarvinek
