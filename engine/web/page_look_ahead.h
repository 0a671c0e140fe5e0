// Worker threads that read, decode and tokenize the pages of a web run
// ahead of its walk, so that the walk only gives the verdicts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/check_options.h"
#include "engine/web/link_target.h"
#include "engine/web/page_anchors.h"
#include "engine/web/page_links.h"
#include "engine/web/pattern_set.h"
#include "engine/worker_crew.h"
#include "platform/file_system.h"

namespace zarvinek::web {

/// A page as read and tokenized: its links and, when the run checks
/// fragments, its anchors.
struct PreparedPage {
  FileVersion version;  // of the file as it was read (workers only)
  PageLinks links;
  PageAnchors anchors;

  std::size_t MemoryUse() const { return links.MemoryUse() + anchors.MemoryUse(); }
};

/// What the workers need to know of the run to guess which pages it reads.
struct PageLookAheadOptions {
  bool followLinks = false;
  Depth depthLimit = kNoDepthLimit;
  /// Collect each page's anchors, and read the pages that fragments of
  /// links name as well.
  bool checkFragments = false;
  /// Pages whose path matches are never read.
  PatternSet excludePaths;
  /// Test the targets of the links as well (not for a run that only lists
  /// its links).
  bool testTargets = true;
  /// Place the links at their columns (PageLinks::PlaceColumns).
  bool columns = false;
  SiteRoot root;
};

/// Reads pages on up to `workers` threads (fewer under a limit on the
/// address space) ahead of the walk of one web run, and tests the targets
/// of their links. A thread is started only when there is a task for it
/// that no idle worker takes, so that a small site starts few or none. The walk names the pages it
/// is about to read with `Request` and `Expect` and asks for each page with `Take` as it comes to
/// it; after a page, a worker goes on to the pages its followed links lead to (within the depth
/// limit) and those its links' fragments name, newest first, as the walk goes depth first, and the
/// pages found below the page the walk has just taken go first. What the workers did is only a head
/// start: the walk alone gives verdicts and reports, so whatever the walk never takes is dropped
/// unseen, and speculative work beyond a depth limit is never reported.
///
/// A page is taken only while its file has the version (FileSystem::
/// VersionOf) that the worker read, and an open test only while its target
/// has the version it had when tested: what changed since is read or
/// tested by the walk, as it stands when the walk comes to it. Pages held
/// for the walk take at most 16 MiB (32 MiB with those the walk needs
/// next); pages of more than 16 MiB are left to the walk.
///
/// `Request`, `Expect`, `Take`, `GiveBack`, `Forget` and `Opens` are for
/// the walk's thread only. `files` must answer from any thread and outlive
/// the object; the destructor stops and joins the workers.
class PageLookAhead final {
 public:
  PageLookAhead(FileSystem& files, PageLookAheadOptions options, unsigned workers);
  ~PageLookAhead();
  PageLookAhead(const PageLookAhead&) = delete;
  PageLookAhead& operator=(const PageLookAhead&) = delete;

  /// Asks for the page at `path`, found at `depth`, to be read before any
  /// other: the walk reads it right after the page it is at.
  void Request(std::string_view path, Depth depth);

  /// Names pages that the walk reads later, after those found below the
  /// page it is at: read when the workers have nothing nearer to do.
  void Expect(const std::vector<std::pair<std::string_view, Depth>>& paths);

  /// The page at `path`, waiting for it when a worker is at it; null when
  /// no worker has it (then no worker starts it either), when it could not
  /// be read or has changed since: the walk then reads it itself.
  std::unique_ptr<PreparedPage> Take(std::string_view path);

  /// Gives back a page taken, whose links the walk has checked, for a
  /// worker to fill again.
  void GiveBack(std::unique_ptr<PreparedPage> page);

  /// Drops what the workers did or would do for the page at `path`,
  /// which the walk has read otherwise.
  void Forget(std::string_view path);

  /// Whether the regular file at `path` opens for reading, as a worker
  /// tested it, while the file is still as the worker found it (one
  /// `VersionOf`); nothing when no worker tested it, it was no regular
  /// file or it has changed: the walk then tests it itself.
  std::optional<bool> Opens(std::string_view path);

  /// How many pages the workers have met so far (read, or found in what
  /// they read).
  std::size_t PagesMet();

  /// The workers that the run may start: those started and those it
  /// starts once there is work for them.
  std::size_t workers() const { return crew_.most(); }

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  enum class State : std::uint8_t { kQueued, kReading, kReady, kTaken };
  struct Record;
  struct Task {
    // A key of `pages_` and its record; neither moves while the map lives.
    const std::string* path;
    Record* record;
    Depth depth;
    bool crawl;  // its followed links lead on (it lies on the walk's way)
  };
  struct Record {
    State state = State::kQueued;
    std::unique_ptr<PreparedPage> page;
    std::size_t heldBytes = 0;
    std::vector<Task> children;  // the pages first found in this one
  };
  struct Found {
    std::string path;
    bool crawl;
  };

  // The workers' open tests, spread over shards so that workers seldom
  // wait on each other.
  struct OpenAnswer {
    std::int8_t opens = -1;  // 1 or 0; -1 while being asked, or not to be trusted
    FileVersion version;     // of the target when tested
  };
  struct OpensShard {
    std::mutex mutex;
    std::unordered_map<std::string, OpenAnswer, StringHash, std::equal_to<>> answers;
  };
  static constexpr std::size_t kShards = 64;
  OpensShard& ShardOf(std::string_view path);
  /// A worker's open test of `path`, made only when no worker made it.
  void TestOpensFirst(std::string_view path);

  class Worker;
  void Work();
  /// A page to fill: a spare one emptied, or a new one.
  std::unique_ptr<PreparedPage> SparePage();
  bool NextTask(std::unique_lock<std::mutex>& lock, Task& task);
  void Finish(const Task& task, std::unique_ptr<PreparedPage> page,
              const std::vector<Found>& found);
  /// Offers the crew the pages that a worker may start reading now.
  /// REQUIRES: `mutex_` is held.
  void WakeWorkers();
  void MakeSubtreeUrgent(Record& record);

  FileSystem& files_;
  const PageLookAheadOptions options_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable pageReady_;
  std::unordered_map<std::string, Record, StringHash, std::equal_to<>> pages_;
  std::deque<Task> urgent_;       // found below the page the walk is at
  std::vector<Record*> subtree_;  // scratch of MakeSubtreeUrgent
  std::deque<Task> requested_;    // named by the walk
  std::deque<Task> found_;        // found by the workers; the newest first
  std::size_t heldBytes_ = 0;     // of the pages that wait for the walk
  bool walkWaiting_ = false;
  std::vector<std::unique_ptr<PreparedPage>> spare_;

  std::unique_ptr<OpensShard[]> opens_;
  WorkerCrew crew_;  // last: its threads use everything above
};

}  // namespace zarvinek::web
