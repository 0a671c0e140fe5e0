#include "engine/look_ahead.h"

#include <algorithm>
#include <new>

#include "engine/directory_cache.h"
#include "engine/link_check.h"
#include "engine/link_path.h"
#include "engine/queued_below.h"
#include "platform/system_resources.h"
#include "platform/text_reader.h"

namespace zarvinek {
namespace {

// A document whose links take more than this is left to the walk, which
// checks them as it reads them instead of holding them all.
constexpr std::size_t kLargestPreparedDocument = 16u << 20;
// What the scans that wait for the walk may hold before the workers scan
// only the documents that the walk requested, and what those may hold
// besides before the workers scan only the documents found below the one
// the walk is at: so memory stays bounded, whatever the size of the site.
constexpr std::size_t kHeldBudget = 32u << 20;
constexpr std::size_t kRequestedBudget = 64u << 20;

}  // namespace

// One worker's tools: its own directory cache, reader and the document
// being recorded. Used by its own thread only.
class LookAhead::Worker final : public LinkSink {
 public:
  explicit Worker(LookAhead& owner) : owner_(owner), directories_(owner.files_) {}

  // The scan of the document at `path`, found at `depth`, or null when it
  // cannot be opened, is too large to hold or the run is stopping. The
  // documents that its followed links lead to and that no thread met
  // before go to `found`, in the order of their links.
  std::unique_ptr<PreparedDocument> Prepare(const std::string& path, Depth depth,
                                            std::vector<std::string>& found) {
    const CheckOptions& options = owner_.options_;
    FileSystem& files = owner_.files_;
    std::optional<FileVersion> version = files.VersionOf(path);
    if (!version || !reader_.Open(files, path))
      return nullptr;
    auto prepared = std::make_unique<PreparedDocument>();
    prepared->version = *version;
    prepared_ = prepared.get();
    path_ = &path;
    found_ = &found;
    crawl_ = options.followLinks && WithinDepthLimit(depth + 1, options.depthLimit);
    tooLarge_ = false;
    HtmlScanner scanner;
    for (auto chunk = reader_.NextChunk(); !chunk.empty(); chunk = reader_.NextChunk()) {
      if (owner_.crew_.stopping())
        break;
      scanner.Feed(chunk, *this);
      if (tooLarge_)
        break;
    }
    bool whole = !tooLarge_ && !owner_.crew_.stopping();
    reader_.Close();
    // A file changed while it was read, or replaced between the question
    // and the open, is left to the walk.
    if (!whole || files.VersionOf(path) != version)
      return nullptr;
    return prepared;
  }

  void OnLink(std::string_view link, LinkContext context, LineNumber line) override {
    const CheckOptions& options = owner_.options_;
    const LinkClass linkClass = ClassifyLink(link, options.checkRootLinks);
    if (tooLarge_ || linkClass == LinkClass::kIgnored)
      return;
    PreparedDocument& prepared = *prepared_;
    PreparedDocument::Link& record = prepared.links.emplace_back();
    record.line = line;
    record.context = context;
    record.linkOffset = std::uint32_t(prepared.bytes.size());
    record.linkLength = std::uint32_t(link.size());
    prepared.bytes.append(link);
    record.kind = linkClass;
    if (linkClass == LinkClass::kTarget) {
      ResolveLinkPath(target_, *path_, link, options.directoryFileName, directories_);
      record.targetOffset = std::uint32_t(prepared.bytes.size());
      record.targetLength = std::uint32_t(target_.size());
      prepared.bytes.append(target_);
      if (owner_.TestOpensFirst(target_) && crawl_ && IsFollowable(context))
        found_->push_back(EntryPath(target_));
    }
    tooLarge_ = prepared.bytes.size() + prepared.links.size() * sizeof(PreparedDocument::Link) >
                kLargestPreparedDocument;
  }

 private:
  LookAhead& owner_;
  DirectoryCache directories_;
  TextReader reader_;
  std::string target_;
  PreparedDocument* prepared_ = nullptr;
  const std::string* path_ = nullptr;
  std::vector<std::string>* found_ = nullptr;
  bool crawl_ = false;
  bool tooLarge_ = false;
};

LookAhead::LookAhead(FileSystem& files, const CheckOptions& options, unsigned workers)
    : files_(files),
      options_(options),
      opens_(std::make_unique<OpensShard[]>(kShards)),
      // Under a limit on the address space, threads that would leave the
      // walk no room end the run with "out of memory"; it goes as fast
      // without them.
      crew_(ThreadsThatFitNow(workers), [this] { Work(); }) {}

LookAhead::~LookAhead() {
  crew_.StopAndJoin(mutex_);
}

std::uint64_t (*LookAhead::keyOfForTesting_)(std::string_view) = nullptr;

std::uint64_t LookAhead::KeyOf(std::string_view path) {
  if (keyOfForTesting_ != nullptr)
    return keyOfForTesting_(path);
  return std::hash<std::string_view>()(path);
}

void SetLookAheadKeysForTesting(std::uint64_t (*keyOf)(std::string_view)) {
  LookAhead::keyOfForTesting_ = keyOf;
}

void LookAhead::Request(const std::vector<std::pair<std::string_view, Depth>>& paths) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [path, depth] : paths) {
      auto [found, added] = documents_.try_emplace(KeyOf(path));
      Record& record = found->second;
      if (added)
        record.path = path;
      // Another path of the same hash keeps the record: this one is left
      // to the walk.
      if (record.state == State::kQueued && record.path == path)
        requested_.push_back({&record, depth});
    }
    WakeWorkers();
  }
}

std::unique_ptr<PreparedDocument> LookAhead::Take(std::string_view path) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto [found, added] = documents_.try_emplace(KeyOf(path));
  Record& record = found->second;
  if (added) {
    record.state = State::kTaken;
    return nullptr;
  }
  // The record of another path of the same hash stays as it is.
  if (record.state == State::kTaken || record.path != path)
    return nullptr;
  if (record.state == State::kScanning) {
    walkWaiting_ = true;
    documentReady_.wait(lock, [&] { return record.state != State::kScanning; });
    walkWaiting_ = false;
  }
  std::unique_ptr<PreparedDocument> prepared;
  if (record.state == State::kReady) {
    MakeSubtreeUrgent(record);
    prepared = std::move(record.prepared);
    heldBytes_ -= record.heldBytes;
    record.heldBytes = 0;
    // Workers held back by the budget go on once half of it is free, not
    // at every document taken.
    if (heldBytes_ < kHeldBudget / 2)
      WakeWorkers();
  }
  record.state = State::kTaken;
  std::string().swap(record.path);
  lock.unlock();
  // Read as the file stands when the walk comes to it, or not at all.
  if (prepared && files_.VersionOf(path) != prepared->version)
    prepared.reset();
  return prepared;
}

bool LookAhead::Opens(std::string_view path) {
  OpenAnswer answer;
  {
    const std::uint64_t key = KeyOf(path);
    OpensShard& shard = ShardOf(key);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.answers.find(key);
    if (found != shard.answers.end())
      answer = found->second;
  }
  if (answer.opens >= 0 && files_.VersionOf(path) == answer.version)
    return answer.opens == 1;
  return files_.CanOpenForReading(path);
}

void LookAhead::Work() {
  Worker worker(*this);
  std::vector<std::string> found;
  std::unique_lock<std::mutex> lock(mutex_);
  crew_.Arrived();
  Task task;
  while (NextTask(lock, task)) {
    lock.unlock();
    std::unique_ptr<PreparedDocument> prepared;
    found.clear();
    try {
      prepared = worker.Prepare(task.record->path, task.depth, found);
    } catch (const std::bad_alloc&) {
      // The walk reads the document itself, and meets the shortage there
      // if it lasts.
      prepared.reset();
      found.clear();
    } catch (const TooManyOpenFiles&) {
      // Likewise with descriptors: the walk stops if it meets the lack.
      prepared.reset();
      found.clear();
    }
    lock.lock();
    Finish(task, std::move(prepared), found);
  }
}

bool LookAhead::NextTask(std::unique_lock<std::mutex>& lock, Task& task) {
  for (;;) {
    if (crew_.stopping())
      return false;
    std::deque<Task>* from = nullptr;
    if (!urgent_.empty())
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
      task.record->state = State::kScanning;
      return true;
    }
  }
}

void LookAhead::Finish(const Task& task, std::unique_ptr<PreparedDocument> prepared,
                       std::vector<std::string>& found) {
  Record& record = *task.record;
  record.heldBytes = prepared ? prepared->Size() : 0;
  heldBytes_ += record.heldBytes;
  record.prepared = std::move(prepared);
  record.state = State::kReady;
  if (walkWaiting_)
    documentReady_.notify_one();
  // Hints only: when memory runs short they are dropped.
  try {
    std::vector<Task> next;
    next.reserve(found.size());
    for (std::string& path : found) {
      auto [entry, added] = documents_.try_emplace(KeyOf(path));
      if (added) {
        entry->second.path = std::move(path);
        next.push_back({&entry->second, task.depth + 1});
      }
    }
    found_.insert(found_.begin(), next.begin(), next.end());
    record.children = std::move(next);
    WakeWorkers();
  } catch (const std::bad_alloc&) {
  }
}

// The walk is about to give the verdicts of `record`'s links and then goes,
// depth first, into the documents first found there: the documents that
// the workers found below it, nearest first, become the next ones to scan.
void LookAhead::MakeSubtreeUrgent(Record& record) {
  CollectQueuedBelow(record, 8 * workers() + 8, subtree_, urgent_,
                     [](const Record& child) { return child.state == State::kQueued; });
  WakeWorkers();
}

void LookAhead::WakeWorkers() {
  std::size_t runnable = urgent_.size();
  if (heldBytes_ < kHeldBudget + kRequestedBudget)
    runnable += requested_.size();
  if (heldBytes_ < kHeldBudget)
    runnable += found_.size();
  crew_.Offer(runnable);
}

bool LookAhead::TestOpensFirst(std::string_view path) {
  const std::uint64_t key = KeyOf(path);
  OpensShard& shard = ShardOf(key);
  {
    std::lock_guard<std::mutex> lock(shard.mutex);
    // Asked before, under this path or another of the same hash.
    if (!shard.answers.try_emplace(key).second)
      return false;
  }
  // The version before and after: a target that changed in between gives
  // no answer to trust.
  OpenAnswer answer;
  answer.version = files_.VersionOf(path);
  const bool opens = files_.CanOpenForReading(path);
  if (files_.VersionOf(path) == answer.version)
    answer.opens = opens ? 1 : 0;
  std::lock_guard<std::mutex> lock(shard.mutex);
  shard.answers.find(key)->second = answer;
  return opens;
}

LookAhead::OpensShard& LookAhead::ShardOf(std::uint64_t key) {
  // The high bits: the maps inside the shards use the low ones.
  return opens_[(key >> 56) % kShards];
}

}  // namespace zarvinek
