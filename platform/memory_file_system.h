// TEST-ONLY: a file system in memory, for tests and benchmarks of the engine
// and the command line. It answers as the disk would for the files it is
// given and records every question it is asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zarvinek {

/// Holds a tree of directories, regular files, symbolic links and special
/// files (FIFOs, devices), all below "/", which is also the working
/// directory: "a.htm" and "/a.htm" are one file. Paths are resolved as the
/// kernel resolves them: `.` and `..` through real directories only
/// (`missing/../a.htm` names nothing), symbolic links followed (at most 40
/// of them), `a.htm/` names nothing. Names are compared byte for byte.
///
/// Every call of the `FileSystem` interface is appended to `calls`, and
/// then `afterCall` (when set) runs, so that a test can change the files
/// between two questions of a run; `calls` grows with every question, so a
/// benchmark that asks millions clears it now and then.
///
/// Threads may share it: every call, and every change of the tree, holds
/// one lock for its time, and `afterCall` runs after the lock is let go, on
/// the thread that asked (so it may change the files, and a test may make
/// one thread wait there for another). A run starts workers on it only
/// when `answerFromAnyThread` is set; `calls`, `afterCall` and that flag
/// are the test's to set and read while no run is under way.
class MemoryFileSystem final : public FileSystem {
 public:
  /// The questions, as `calls` records them.
  enum class Call {
    kOpenForReading,
    kCanOpenForReading,
    kKindOf,
    kKindOfEntry,
    kListDirectory,
    kIdentityOf,
    kCanonicalPath,
    kIsOnPseudoFileSystem,
    kVersionOf,
  };
  struct Record {
    Call call;
    std::string path;
    bool operator==(const Record&) const = default;
  };

  MemoryFileSystem();

  /// Each of these creates the missing directories on the way, and replaces
  /// whatever was at `path` (a directory with everything in it).
  void AddFile(std::string_view path, std::string_view bytes);
  void AddDirectory(std::string_view path);
  void AddSymbolicLink(std::string_view path, std::string_view target);
  /// A FIFO, socket or device: it exists, but it is no regular file.
  void AddSpecialFile(std::string_view path);
  /// A regular file on a file system that the kernel makes up (procfs).
  void AddPseudoFile(std::string_view path, std::string_view bytes);
  /// Removes `path` (the entry itself, not what a link leads to) and
  /// everything below it. False when there was nothing.
  bool Remove(std::string_view path);

  /// How many times `call` was asked about `path` exactly as spelled.
  std::size_t CountOf(Call call, std::string_view path) const;
  /// How many times `call` was asked, about any path.
  std::size_t CountOf(Call call) const;

  std::vector<Record> calls;
  std::function<void(Call, std::string_view)> afterCall;
  bool answerFromAnyThread = false;

  std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) override;
  bool CanOpenForReading(std::string_view path) override;
  FileKind KindOf(std::string_view path) override;
  FileKind KindOfEntry(std::string_view path) override;
  bool ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries,
                     std::string& error) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  std::optional<std::string> CanonicalPath(std::string_view path) override;
  bool IsOnPseudoFileSystem(std::string_view path) override;
  bool AnswersFromAnyThread() const override { return answerFromAnyThread; }
  /// The file's inode, size and kind, and a count of the tree's changes
  /// as its times: a file put again, even with the same bytes, is another
  /// version.
  std::optional<FileVersion> VersionOf(std::string_view path) override;

 private:
  struct Node {
    FileKind kind;
    std::shared_ptr<const std::string> bytes;  // of a regular file
    std::string target;                        // of a symbolic link
    bool pseudo = false;
    std::uint64_t inode = 0;
    std::int64_t changed = 0;  // the count of changes when it was put
  };

  // The key of the node that `path` names ("/" and "/a/b"), or nothing.
  std::optional<std::string> Resolve(std::string_view path, bool followLast) const;
  const Node* Find(std::string_view path, bool followLast) const;
  void Put(std::string_view path, Node node);
  // Answers one call: `answer` under the lock, the call recorded, then
  // `afterCall` without the lock.
  template <typename Answer>
  auto Ask(Call call, std::string_view path, Answer answer);
  bool RemoveLocked(std::string_view path);

  mutable std::mutex mutex_;  // guards everything below, and `calls`
  std::map<std::string, Node, std::less<>> nodes_;
  std::uint64_t nextInode_ = 1;
  std::int64_t changes_ = 0;
};

}  // namespace zarvinek
