// Everything the engine and the command line ask of the disk, behind one
// interface: opening a document, the open test of a link target, the kind
// of a path (the directory query among them), listing a directory, the
// identity of a file and its canonical path. `PosixFileSystem` answers from
// the real disk; `MemoryFileSystem` (test-only) answers from memory and
// records every question.
//
// Every path is a byte string handed over as it stands: no code page, case
// or separator is converted, and no byte is special but '/' and the zero
// that ends it for the operating system. Paths that are relative are taken
// from the working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvinek {

/// What a path names.
enum class FileKind : std::uint8_t {
  kMissing,       // nothing, or a path that cannot be followed to its end
  kRegular,       // a regular file
  kDirectory,     // a directory
  kSymbolicLink,  // a symbolic link, from the calls that do not follow links
  kOther,         // a FIFO, socket or device
};

/// A file as the file system tells it apart from every other: the same
/// identity under two paths is one file (hard links, symbolic links, `..`).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What tells one state of a file from another: the file itself, its
/// size, its mode and its times of change, to the nanosecond. Any write,
/// truncation, replacement, removal or change of permissions gives another
/// version (unless it falls within one tick of the file system's clock and
/// leaves the size as it was).
struct FileVersion {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::int64_t changed = 0;
  bool operator==(const FileVersion&) const = default;
  /// Whether `mode` is that of a regular file.
  bool IsRegularFile() const;
};

/// One name of a directory listing, with the kind of the entry itself: a
/// symbolic link is reported as `kSymbolicLink`, whatever it leads to.
struct DirectoryEntry {
  std::string name;  // the bytes of the name, without '/'
  FileKind kind;
  bool operator==(const DirectoryEntry&) const = default;
};

/// Thrown by a file system that has no descriptor left to open a file with
/// (the process or the whole system has as many open as it may): the fault
/// of the run, not of the file, which may well be there and readable. A
/// run that meets it stops, so that no link gets a verdict from it.
class TooManyOpenFiles final : public std::exception {
 public:
  /// Whose limit was reached, so that a program can say it in its user's
  /// language.
  enum class Lack {
    kUnsaid,      // only the message says
    kProcess,     // the process's (ulimit -n; `limit` when it has one)
    kSystem,      // the whole system's
    kConnection,  // none left for a connection to a server, below `limit`
  };

  // UBSan tests the dynamic type of the object at each of its fields with
  // a descriptor of its own, and there is none left where this is made
  // and read: its check would fail on a sound object.

  /// `path` is the file that could not be opened; `message` names it and
  /// the limit.
  __attribute__((no_sanitize("vptr")))
  TooManyOpenFiles(std::string path, std::string message, Lack lack = Lack::kUnsaid,
                   std::uint64_t limit = 0)
      : path_(std::move(path)), message_(std::move(message)), lack_(lack), limit_(limit) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& path() const { return path_; }
  __attribute__((no_sanitize("vptr"))) Lack lack() const { return lack_; }
  /// The most descriptors that the process may hold; 0 when unknown.
  __attribute__((no_sanitize("vptr"))) std::uint64_t limit() const { return limit_; }

 private:
  std::string path_;
  std::string message_;
  Lack lack_;
  std::uint64_t limit_;
};

/// A file open for reading from its start, in raw bytes. Closed when the
/// object goes.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// Reads the next bytes into `buffer`: the count read, 0 at the end of the
  /// file, -1 when reading failed (then the file says nothing more).
  virtual std::ptrdiff_t Read(std::span<std::uint8_t> buffer) = 0;
  /// The size of the whole file as the file system tells it now (fstat),
  /// or nothing when it cannot tell. Only a guess at what the reads will
  /// give: the file may grow or shrink before they reach its end.
  virtual std::optional<std::uint64_t> Size() { return std::nullopt; }
};

/// The longest path that the kernel takes, in bytes: a longer one names
/// nothing, whatever it would name with its empty and `.` components
/// dropped (ENAMETOOLONG).
inline constexpr std::size_t kLongestPathTheKernelTakes = 4095;

/// The questions of a run and of the command line to the disk. An
/// implementation is used from one thread at a time, unless it says
/// otherwise (`AnswersFromAnyThread`), and must outlive every
/// run and every `ReadableFile` it made.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens `path` to read its bytes (symbolic links followed). Only a
  /// regular file opens, and opening never blocks: a directory, FIFO,
  /// socket or device gives nothing, and so does a file that the file
  /// system makes up as it is read (procfs, sysfs and their kind), whose
  /// reading may take its contents away. Null when it cannot be opened;
  /// throws `TooManyOpenFiles` when no descriptor is left to try with.
  virtual std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) = 0;

  /// The open test of a link target: true when `path` names a regular file
  /// (symbolic links followed) that can be opened for reading. Nothing is
  /// read, and the test never blocks. Throws `TooManyOpenFiles` when no
  /// descriptor is left to try with.
  virtual bool CanOpenForReading(std::string_view path) = 0;

  /// `OpenForReading` and `CanOpenForReading` of a path that the caller
  /// already knows to name a regular file (`KindOf` said so during the
  /// run): the file is opened without asking its kind by path first, and
  /// the open descriptor still has to show a regular file. A path made a
  /// FIFO since then is opened without blocking and closed unread, which
  /// lets a writer waiting on it go on: so these are for the files that a
  /// run checks, not for paths of unknown kind.
  virtual std::unique_ptr<ReadableFile> OpenKnownRegularFile(std::string_view path) {
    return OpenForReading(path);
  }
  virtual bool CanOpenKnownRegularFile(std::string_view path) { return CanOpenForReading(path); }

  /// The kind of what `path` names, symbolic links followed (so never
  /// `kSymbolicLink`). An empty path names nothing.
  virtual FileKind KindOf(std::string_view path) = 0;

  /// The same, but a symbolic link at the end of `path` is not followed:
  /// it gives `kSymbolicLink`, even when it leads nowhere.
  virtual FileKind KindOfEntry(std::string_view path) = 0;

  /// Fills `entries` with the names in directory `path` (symbolic links
  /// followed to reach it), in no particular order, without "." and "..".
  /// Returns false, with the reason in `error`, when the directory cannot
  /// be read; `entries` then holds the names read before the failure.
  /// Throws `TooManyOpenFiles` when no descriptor is left to open it with.
  virtual bool ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                             std::string& error) = 0;

  /// The identity of the file that `path` names (symbolic links followed),
  /// or nothing when it names nothing.
  virtual std::optional<FileIdentity> IdentityOf(std::string_view path) = 0;

  /// The absolute path of what `path` names, with every symbolic link, `.`
  /// and `..` resolved and no `/` doubled or at the end (realpath); nothing
  /// when `path` names nothing.
  virtual std::optional<std::string> CanonicalPath(std::string_view path) = 0;

  /// True when `path` names a file (symbolic links followed) on a file
  /// system that the kernel makes up as it is read: procfs, sysfs,
  /// devtmpfs, debugfs, tracefs, cgroup, securityfs and the like.
  virtual bool IsOnPseudoFileSystem(std::string_view path) = 0;

  /// True when the object may be asked from several threads at once (it
  /// keeps nothing between calls) and gives `VersionOf`; only then does a
  /// run ask it from worker threads.
  virtual bool AnswersFromAnyThread() const { return false; }

  /// The version of the file that `path` names (symbolic links followed),
  /// or nothing when it names nothing. Given by every implementation that
  /// answers from any thread; the others give nothing.
  virtual std::optional<FileVersion> VersionOf(std::string_view) { return std::nullopt; }

  /// The directory query: true when `path` names a directory (symbolic
  /// links followed).
  bool IsDirectory(std::string_view path) { return KindOf(path) == FileKind::kDirectory; }

  /// Replaces `bytes` with the whole content of the file at `path`, every
  /// byte as it is (unlike the text reader); opened as `OpenForReading`
  /// opens. False when the file cannot be opened or a read fails.
  bool ReadWholeFile(std::string_view path, std::string& bytes);
};

/// A file system in front of another that passes every question on to it:
/// the base of a decorator, which overrides what it answers itself. It
/// answers from one thread only unless the decorator says otherwise.
/// `files` must outlive it.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}
  ForwardingFileSystem(const ForwardingFileSystem&) = delete;
  ForwardingFileSystem& operator=(const ForwardingFileSystem&) = delete;

  std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) override {
    return files_.OpenForReading(path);
  }
  bool CanOpenForReading(std::string_view path) override { return files_.CanOpenForReading(path); }
  std::unique_ptr<ReadableFile> OpenKnownRegularFile(std::string_view path) override {
    return files_.OpenKnownRegularFile(path);
  }
  bool CanOpenKnownRegularFile(std::string_view path) override {
    return files_.CanOpenKnownRegularFile(path);
  }
  FileKind KindOf(std::string_view path) override { return files_.KindOf(path); }
  FileKind KindOfEntry(std::string_view path) override { return files_.KindOfEntry(path); }
  bool ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                     std::string& error) override {
    return files_.ListDirectory(path, entries, error);
  }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return files_.IdentityOf(path);
  }
  std::optional<FileVersion> VersionOf(std::string_view path) override {
    return files_.VersionOf(path);
  }
  std::optional<std::string> CanonicalPath(std::string_view path) override {
    return files_.CanonicalPath(path);
  }
  bool IsOnPseudoFileSystem(std::string_view path) override {
    return files_.IsOnPseudoFileSystem(path);
  }

 protected:
  FileSystem& files_;
};

}  // namespace zarvinek
