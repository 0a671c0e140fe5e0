#include "engine/web/page_look_ahead.h"

#include <algorithm>
#include <new>
#include <optional>

#include "engine/queued_below.h"
#include "engine/web/markdown_page.h"
#include "engine/web/page_buffer.h"
#include "engine/web/page_encoding.h"
#include "engine/web/site_pages.h"
#include "platform/system_resources.h"

namespace zarvinek::web {
namespace {

// A page larger than this is left to the walk: a worker's buffer keeps
// the room of the largest page it read, for every worker.
constexpr std::uint64_t kLargestPage = 16u << 20;
// What the pages that wait for the walk may hold before the workers read
// only the pages that the walk named, and what those may hold besides
// before the workers wait: so memory stays bounded, whatever the site.
constexpr std::size_t kHeldBudget = 16u << 20;
constexpr std::size_t kRequestedBudget = 16u << 20;
// Workers that stopped at a budget are woken once the pages held have come
// down to this share of it, a batch at a time: woken for every page the
// walk takes, they spent more time being woken than reading.
constexpr std::size_t WakeBelow(std::size_t budget) {
  return budget / 4 * 3;
}
// The pages whose links the walk has checked are given back for the
// workers to fill again, up to this many: their room is allocated once,
// and never freed on another thread than the one that allocated it.
constexpr std::size_t kSparePagesPerWorker = 4;
constexpr std::size_t kLargestSparePage = 256u << 10;

}  // namespace

// One worker's tools: its buffers, used by its own thread only.
class PageLookAhead::Worker final {
 public:
  explicit Worker(PageLookAhead& owner) : owner_(owner) {}

  // The page at `path`, or null when it cannot be read, is too large for a
  // worker, changed while it was read, or the run is stopping. With
  // `crawl`, the pages that its followed links lead to go to `found`, in
  // the order of their links, and with the fragment check so do the pages
  // that its links' fragments name.
  std::unique_ptr<PreparedPage> Prepare(const std::string& path, Depth depth, bool crawl,
                                        std::vector<Found>& found) {
    const PageLookAheadOptions& options = owner_.options_;
    FileSystem& files = owner_.files_;
    targets_.clear();
    std::optional<FileVersion> version = files.VersionOf(path);
    if (!version || version->size > kLargestPage || !bytes_.Read(files, path))
      return nullptr;
    std::unique_ptr<PreparedPage> page = owner_.SparePage();
    page->version = *version;
    if (options.checkFragments)
      page->links.CollectAnchors(&page->anchors);
    ReadPage(path, PageText(bytes_.bytes(), decoded_), page->links);
    page->links.CollectAnchors(nullptr);
    // A file changed while it was read, or replaced between the question
    // and the open, is left to the walk.
    if (owner_.crew_.stopping() || files.VersionOf(path) != version)
      return nullptr;
    const bool follow =
        crawl && options.followLinks && WithinDepthLimit(depth + 1, options.depthLimit);
    if (follow || options.checkFragments || options.testTargets)
      FindPages(path, page->links, follow, found);
    return page;
  }

  void TestTargets() {
    for (const std::string& target : targets_) {
      if (owner_.crew_.stopping())
        return;
      owner_.TestOpensFirst(target);
    }
  }

 private:
  // Finds the pages that the walk will read, and the targets to test.
  void FindPages(const std::string& path, const PageLinks& page, bool follow,
                 std::vector<Found>& found) {
    const PageLookAheadOptions& options = owner_.options_;
    LinkBase base = LinkBase::OfDocument(path, options.root);
    if (const std::string* href = page.baseHref())
      base = base.WithBaseHref(*href, options.root);
    for (const PageLinks::Link& link : page.links()) {
      if (owner_.crew_.stopping())
        return;
      const bool followed = follow && link.followed;
      base.Resolve(page.Value(link), options.root, target_);
      if (target_.kind != LinkKind::kLocal)
        continue;
      if (options.testTargets && !target_.NamesDirectory())
        targets_.push_back(target_.text);
      if ((!followed && !(options.checkFragments && target_.hasFragment)) ||
          !HasPageExtension(target_.text))
        continue;
      if (!options.excludePaths.empty() && options.excludePaths.Matches(target_.text))
        continue;
      found.push_back({target_.text, followed});
    }
  }

  PageLookAhead& owner_;
  // The targets of the last page's links, tested once the page is handed
  // over: the walk may be waiting for it, and tests what it needs itself.
  std::vector<std::string> targets_;
  PageBuffer bytes_;
  std::string decoded_;
  LinkTarget target_;
};

PageLookAhead::PageLookAhead(FileSystem& files, PageLookAheadOptions options, unsigned workers)
    : files_(files),
      options_(std::move(options)),
      opens_(std::make_unique<OpensShard[]>(kShards)),
      crew_(ThreadsThatFitNow(workers), [this] { Work(); }) {}

PageLookAhead::~PageLookAhead() {
  crew_.StopAndJoin(mutex_);
}

void PageLookAhead::Request(std::string_view path, Depth depth) {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    auto found = pages_.find(path);
    if (found == pages_.end())
      found = pages_.try_emplace(std::string(path)).first;
    if (found->second.state == State::kQueued) {
      urgent_.push_front({&found->first, &found->second, depth, true});
      WakeWorkers();
    }
  } catch (const std::bad_alloc&) {
    // A hint only: the walk reads the page itself.
  }
}

void PageLookAhead::Expect(const std::vector<std::pair<std::string_view, Depth>>& paths) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The walk names the pages that follow on its way each time it takes a
  // page: the list replaces the one before.
  requested_.clear();
  try {
    for (const auto& [path, depth] : paths) {
      auto found = pages_.find(path);
      if (found == pages_.end())
        found = pages_.try_emplace(std::string(path)).first;
      if (found->second.state == State::kQueued)
        requested_.push_back({&found->first, &found->second, depth, true});
    }
  } catch (const std::bad_alloc&) {
  }
  WakeWorkers();
}

std::unique_ptr<PreparedPage> PageLookAhead::Take(std::string_view path) {
  std::unique_ptr<PreparedPage> page;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = pages_.find(path);
    if (found == pages_.end())
      return nullptr;
    Record& record = found->second;
    if (record.state == State::kReading) {
      walkWaiting_ = true;
      pageReady_.wait(lock, [&] { return record.state != State::kReading; });
      walkWaiting_ = false;
    }
    const bool ready = record.state == State::kReady;
    record.state = State::kTaken;
    if (!ready)
      return nullptr;
    page = std::move(record.page);
    heldBytes_ -= record.heldBytes;
    record.heldBytes = 0;
    MakeSubtreeUrgent(record);
  }
  // The page as the worker read it, if the file is still that one.
  if (page == nullptr || files_.VersionOf(path) != page->version)
    return nullptr;
  return page;
}

void PageLookAhead::GiveBack(std::unique_ptr<PreparedPage> page) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A large page's room is freed, so that the spares stay small.
  if (spare_.size() >= kSparePagesPerWorker * workers() || page->MemoryUse() > kLargestSparePage)
    return;  // freed, once the lock is let go
  try {
    spare_.push_back(std::move(page));
  } catch (const std::bad_alloc&) {
  }
}

std::unique_ptr<PreparedPage> PageLookAhead::SparePage() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<PreparedPage> page = std::move(spare_.back());
      spare_.pop_back();
      page->links.Clear();
      page->anchors = PageAnchors();
      return page;
    }
  }
  return std::make_unique<PreparedPage>();
}

void PageLookAhead::Forget(std::string_view path) {
  std::unique_ptr<PreparedPage> page;  // freed outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pages_.find(path);
  if (found == pages_.end())
    return;
  Record& record = found->second;
  record.state = State::kTaken;
  page = std::move(record.page);
  heldBytes_ -= record.heldBytes;
  record.heldBytes = 0;
  WakeWorkers();
}

std::size_t PageLookAhead::PagesMet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pages_.size();
}

void PageLookAhead::Work() {
  Worker worker(*this);
  std::vector<Found> found;
  std::unique_lock<std::mutex> lock(mutex_);
  crew_.Arrived();
  Task task;
  while (NextTask(lock, task)) {
    lock.unlock();
    std::unique_ptr<PreparedPage> page;
    found.clear();
    try {
      page = worker.Prepare(*task.path, task.depth, task.crawl, found);
    } catch (const std::bad_alloc&) {
      // The walk reads the page itself, and meets the shortage there if
      // it lasts.
      page.reset();
      found.clear();
    } catch (const TooManyOpenFiles&) {
      // Likewise with descriptors: the walk stops if it meets the lack.
      page.reset();
      found.clear();
    }
    lock.lock();
    Finish(task, std::move(page), found);
    lock.unlock();
    try {
      worker.TestTargets();
    } catch (const std::bad_alloc&) {
      // Hints only: the walk tests the targets itself.
    } catch (const TooManyOpenFiles&) {
    }
    lock.lock();
  }
}

bool PageLookAhead::NextTask(std::unique_lock<std::mutex>& lock, Task& task) {
  for (;;) {
    if (crew_.stopping())
      return false;
    std::deque<Task>* from = nullptr;
    if (!urgent_.empty() && heldBytes_ < kHeldBudget + kRequestedBudget)
      from = &urgent_;
    else if (!requested_.empty() && heldBytes_ < kHeldBudget + kRequestedBudget)
      from = &requested_;
    else if (!found_.empty() && heldBytes_ < kHeldBudget)
      from = &found_;
    if (from == nullptr) {
      crew_.WaitForWork(lock);
      continue;
    }
    task = from->front();
    from->pop_front();
    if (task.record->state == State::kQueued) {
      task.record->state = State::kReading;
      return true;
    }
  }
}

void PageLookAhead::Finish(const Task& task, std::unique_ptr<PreparedPage> page,
                           const std::vector<Found>& found) {
  Record& record = *task.record;
  if (record.state == State::kReading) {
    record.heldBytes = page ? page->MemoryUse() : 0;
    heldBytes_ += record.heldBytes;
    record.page = std::move(page);
    record.state = State::kReady;
  }
  if (walkWaiting_)
    pageReady_.notify_one();
  // Hints only: when memory runs short they are dropped.
  try {
    std::vector<Task> next;
    next.reserve(found.size());
    for (const Found& child : found) {
      auto [entry, added] = pages_.try_emplace(child.path);
      if (added)
        next.push_back({&entry->first, &entry->second, task.depth + 1, child.crawl});
    }
    found_.insert(found_.begin(), next.begin(), next.end());
    record.children = std::move(next);
    WakeWorkers();
  } catch (const std::bad_alloc&) {
  }
}

// The walk is about to check the links of `record`'s page and then goes,
// depth first, into the pages first found there: the pages that the
// workers found below it, nearest first, become the next ones to read.
void PageLookAhead::MakeSubtreeUrgent(Record& record) {
  CollectQueuedBelow(record, 8 * workers() + 8, subtree_, urgent_,
                     [](const Record& child) { return child.state == State::kQueued; });
  WakeWorkers();
}

std::optional<bool> PageLookAhead::Opens(std::string_view path) {
  OpenAnswer answer;
  {
    OpensShard& shard = ShardOf(path);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.answers.find(path);
    if (found == shard.answers.end())
      return std::nullopt;
    answer = found->second;
  }
  if (answer.opens < 0 || files_.VersionOf(path) != answer.version)
    return std::nullopt;
  return answer.opens == 1;
}

void PageLookAhead::TestOpensFirst(std::string_view path) {
  if (path.empty())
    return;
  OpensShard& shard = ShardOf(path);
  {
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.answers.find(path) != shard.answers.end())
      return;
    shard.answers.try_emplace(std::string(path));
  }
  // Only a regular file, and only when it is the same before and after
  // the test: anything else gives no answer to trust, and the walk asks.
  OpenAnswer answer;
  std::optional<FileVersion> before = files_.VersionOf(path);
  if (before && before->IsRegularFile()) {
    const bool opens = files_.CanOpenForReading(path);
    if (files_.VersionOf(path) == before) {
      answer.opens = opens ? 1 : 0;
      answer.version = *before;
    }
  }
  std::lock_guard<std::mutex> lock(shard.mutex);
  shard.answers.find(path)->second = answer;
}

PageLookAhead::OpensShard& PageLookAhead::ShardOf(std::string_view path) {
  // The high bits: the maps inside the shards use the low ones.
  return opens_[(std::hash<std::string_view>()(path) >> 56) % kShards];
}

void PageLookAhead::WakeWorkers() {
  std::size_t runnable = 0;
  if (heldBytes_ < WakeBelow(kHeldBudget + kRequestedBudget))
    runnable += urgent_.size() + requested_.size();
  if (heldBytes_ < WakeBelow(kHeldBudget))
    runnable += found_.size();
  crew_.Offer(runnable);
}

}  // namespace zarvinek::web
