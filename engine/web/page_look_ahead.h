// Worker threads that read, decode and tokenize the pages of a web run
// ahead of its walk, so that the walk only gives the verdicts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_options.h"
#include "engine/open_answers.h"
#include "engine/read_ahead_queue.h"
#include "engine/web/link_target.h"
#include "engine/web/page_anchors.h"
#include "engine/web/page_links.h"
#include "engine/web/pattern_set.h"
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
  std::size_t workers() const { return queue_.workers(); }

 private:
  // What the pages that wait for the walk may hold before the workers read
  // only the pages that the walk named, and what those may hold besides
  // before the workers wait: so memory stays bounded, whatever the site.
  // A page holds its anchors as well as its links, so even the pages found
  // below the walk's wait for room; workers that stopped at a budget are
  // woken once the pages held have come down to three quarters of it, a
  // batch at a time: woken for every page the walk takes, they spent more
  // time being woken than reading.
  static constexpr ReadAheadBudget kBudget = {16u << 20, 16u << 20, true, 3, 3};
  using Queue = ReadAheadQueue<PreparedPage, kBudget>;

  class Worker;
  void Work();
  /// A page to fill: a spare one emptied, or a new one.
  std::unique_ptr<PreparedPage> SparePage();

  FileSystem& files_;
  const PageLookAheadOptions options_;
  OpenAnswers opens_;
  std::vector<std::unique_ptr<PreparedPage>> spare_;  // guarded by the queue's mutex
  Queue queue_;                                       // last: its workers use everything above
};

}  // namespace zarvinek::web
