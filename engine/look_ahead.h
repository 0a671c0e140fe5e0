// Worker threads that read and scan the documents of a check run ahead of
// its walk, and answer the file-system questions of their links, so that
// the walk only gives the verdicts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/check_options.h"
#include "engine/document_read_ahead.h"
#include "engine/html_scanner.h"
#include "engine/link_check.h"
#include "engine/worker_crew.h"
#include "platform/file_system.h"

namespace zarvinek {

/// Reads, scans and resolves documents on up to `workers` threads (fewer
/// under a limit on the address space: ThreadsThatFit) ahead of the walk
/// of one run. A thread is started only when there is a task for it that
/// no idle worker takes, so that a small site starts few or none. The walk asks for each document
/// with `Take` as it comes to it; what the workers learnt is only a head start: the walk alone
/// gives verdicts, counts, orders the list and reports, exactly as it would without them, so
/// whatever a worker did that the walk never asks for is dropped unseen.
///
/// A worker that has scanned a document goes on to the documents its
/// followed links lead to (the walk is depth first, so the first of them is
/// usually the next document it needs), within the depth limit, and to
/// those the walk names with `Request`. Documents scanned ahead are held
/// up to a memory budget (32 MiB for those the workers found, 96 MiB with
/// those the walk named); beyond it the workers scan only the documents
/// found below the one the walk is at.
///
/// Nothing a worker learnt counts unless it still holds when the walk
/// comes to it: a document is taken only while its file has the version
/// (`FileSystem::VersionOf`) that the worker read, and a worker's open test
/// only while its target has the version it had when tested; otherwise the
/// walk reads or tests for itself, when it comes there, as a run without
/// workers does. Each worker asks the directory query through a cache of
/// its own, once per path, as the walk does through its own.
///
/// `Take`, `Request` and `Opens` are for the walk's thread only; the walk
/// asks `Opens` through `LookAheadFileSystem`.
/// `files` must answer from any thread, and it and `options` must outlive
/// the object; the destructor stops and joins the workers.
class LookAhead final : public DocumentReadAhead {
 public:
  LookAhead(FileSystem& files, const CheckOptions& options, unsigned workers);
  ~LookAhead();
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  /// Asks for the documents `paths` (with their depths) to be scanned
  /// before any the workers found themselves.
  void Request(const std::vector<std::pair<std::string_view, Depth>>& paths) override;

  /// The scan of the document at `path`, waiting for it when a worker is
  /// at it; null when no worker has it (then no worker starts it either),
  /// when it could not be opened or was too large to hold: the walk then
  /// reads the document itself.
  std::unique_ptr<PreparedDocument> Take(std::string_view path) override;

  /// The open test of `path` as the walk makes it now: a worker's answer
  /// when the target is as the worker found it, otherwise asked of the
  /// file system.
  bool Opens(std::string_view path);

  /// The workers that the run may start: those started and those it
  /// starts once there is work for them.
  std::size_t workers() const override { return crew_.most(); }

 private:
  // The maps are keyed by a 64-bit hash of the path, not by the path: a
  // site of a million documents would otherwise keep every path twice
  // more. Two paths of one hash are told apart where it matters: a record
  // keeps its document's path, compared at `Take`; an open answer is used
  // only while the file has the version it had when tested, so the answer
  // of another path of the same hash counts only for the same file.
  struct KeyHash {
    std::size_t operator()(std::uint64_t key) const { return std::size_t(key); }
  };
  template <typename Value>
  using PathMap = std::unordered_map<std::uint64_t, Value, KeyHash>;
  static std::uint64_t KeyOf(std::string_view path);
  friend void SetLookAheadKeysForTesting(std::uint64_t (*keyOf)(std::string_view));
  static std::uint64_t (*keyOfForTesting_)(std::string_view);

  enum class State : std::uint8_t { kQueued, kScanning, kReady, kTaken };
  struct Record;
  struct Task {
    Record* record;  // a value of `documents_`; it does not move while the map lives
    Depth depth;
  };
  struct Record {
    State state = State::kQueued;
    std::string path;  // of the document, until it is taken
    std::unique_ptr<PreparedDocument> prepared;
    std::size_t heldBytes = 0;
    std::vector<Task> children;  // the documents first found in this one
  };
  // The workers' open tests, spread over shards so that workers seldom
  // wait on each other.
  struct OpenAnswer {
    std::int8_t opens = -1;              // 1 or 0; -1 while being asked, or not to be trusted
    std::optional<FileVersion> version;  // of the target when tested
  };
  struct OpensShard {
    std::mutex mutex;
    PathMap<OpenAnswer> answers;
  };
  static constexpr std::size_t kShards = 64;

  class Worker;
  void Work();
  bool NextTask(std::unique_lock<std::mutex>& lock, Task& task);
  void Finish(const Task& task, std::unique_ptr<PreparedDocument> prepared,
              std::vector<std::string>& found);
  /// A worker's open test of `path`, asked only when no worker has asked
  /// it: true when this call asked it and the target opens.
  bool TestOpensFirst(std::string_view path);
  OpensShard& ShardOf(std::uint64_t key);
  /// Offers the crew the tasks that a worker may start now.
  /// REQUIRES: `mutex_` is held.
  void WakeWorkers();
  void MakeSubtreeUrgent(Record& record);

  FileSystem& files_;
  const CheckOptions& options_;

  std::mutex mutex_;  // guards everything below but the shards
  std::condition_variable documentReady_;
  PathMap<Record> documents_;
  std::deque<Task> urgent_;       // found below the document the walk is at
  std::deque<Task> requested_;    // named by the walk
  std::vector<Record*> subtree_;  // scratch of MakeSubtreeUrgent
  std::deque<Task> found_;        // found by the workers; the newest first
  std::size_t heldBytes_ = 0;     // of the scans that wait for the walk
  bool walkWaiting_ = false;      // on `documentReady_`

  std::unique_ptr<OpensShard[]> opens_;
  WorkerCrew crew_;  // last: its threads use everything above
};

/// Makes the workers' maps key paths by `keyOf` instead of their hash, so
/// that tests can make paths collide; null restores the hash.
void SetLookAheadKeysForTesting(std::uint64_t (*keyOf)(std::string_view));

}  // namespace zarvinek
