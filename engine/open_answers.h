// The open tests that the workers of a read-ahead make of link targets,
// kept for the walk while each target stays as it was tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/file_system.h"

namespace zarvinek {

/// Which answers of the open test the walk may take from a worker.
enum class OpenAnswerTrust : std::uint8_t {
  /// Of any target: default mode gives one verdict to every target that
  /// does not open, whatever it is.
  kAnyTarget,
  /// Of a regular file only: web mode tells a missing target, a directory
  /// (its index file) and another kind apart, which the walk asks itself.
  kRegularFiles,
};

/// The workers' open tests of one run, spread over 64 shards so that
/// workers seldom wait on each other, keyed as the read-ahead keys paths
/// (`ReadAheadKeyOf`). A test is made once per key, and its answer counts
/// only while the target has the version it had when tested (the same
/// before and after the test), so an answer of another path of the same
/// key counts only for the same file. Every call may come from any thread;
/// `files` must answer from any thread and outlive the object.
class OpenAnswers final {
 public:
  OpenAnswers(FileSystem& files, OpenAnswerTrust trust);
  OpenAnswers(const OpenAnswers&) = delete;
  OpenAnswers& operator=(const OpenAnswers&) = delete;

  /// A worker's open test of `path`, made only when no worker made it:
  /// true when this call made it and the target opens. An empty path is
  /// not tested.
  bool TestFirst(std::string_view path);

  /// The answer of a worker's test of `path` while the target is as the
  /// worker found it (one `VersionOf`); nothing when there is none to
  /// trust: the walk then tests the target itself.
  std::optional<bool> Answer(std::string_view path);

 private:
  struct KeyHash {
    std::size_t operator()(std::uint64_t key) const { return std::size_t(key); }
  };
  struct Answered {
    std::int8_t opens = -1;              // 1 or 0; -1 while being asked, or not to be trusted
    std::optional<FileVersion> version;  // of the target when tested
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Answered, KeyHash> answers;
  };
  static constexpr std::size_t kShards = 64;
  Shard& ShardOf(std::uint64_t key);

  FileSystem& files_;
  const OpenAnswerTrust trust_;
  std::unique_ptr<Shard[]> shards_;
};

}  // namespace zarvinek
