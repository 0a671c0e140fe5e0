#include "engine/web/page_look_ahead.h"

#include <algorithm>
#include <new>
#include <optional>

#include "engine/web/markdown_page.h"
#include "engine/web/page_buffer.h"
#include "engine/web/page_encoding.h"
#include "engine/web/site_pages.h"

namespace zarvinek::web {
namespace {

// A page larger than this is left to the walk: a worker's buffer keeps
// the room of the largest page it read, for every worker.
constexpr std::uint64_t kLargestPage = 16u << 20;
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
  std::unique_ptr<PreparedPage> Prepare(const std::string& path, const Queue::Task& task,
                                        std::vector<Queue::Found>& found) {
    const Depth depth = task.depth;
    const bool crawl = task.crawl;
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
    page->links.PlaceColumns(options.columns);
    ReadPage(path, PageText(bytes_.bytes(), decoded_), page->links);
    page->links.CollectAnchors(nullptr);
    // A file changed while it was read, or replaced between the question
    // and the open, is left to the walk.
    if (owner_.queue_.stopping() || files.VersionOf(path) != version)
      return nullptr;
    const bool follow =
        crawl && options.followLinks && WithinDepthLimit(depth + 1, options.depthLimit);
    if (follow || options.checkFragments || options.testTargets)
      FindPages(path, page->links, follow, found);
    return page;
  }

  // The targets of the page just handed over.
  void AfterHandOver() {
    for (const std::string& target : targets_) {
      if (owner_.queue_.stopping())
        return;
      owner_.opens_.TestFirst(target);
    }
  }

 private:
  // Finds the pages that the walk will read, and the targets to test.
  void FindPages(const std::string& path, const PageLinks& page, bool follow,
                 std::vector<Queue::Found>& found) {
    const PageLookAheadOptions& options = owner_.options_;
    LinkBase base = LinkBase::OfDocument(path, options.root);
    if (const std::string* href = page.baseHref())
      base = base.WithBaseHref(*href, options.root);
    for (const PageLinks::Link& link : page.links()) {
      if (owner_.queue_.stopping())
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
      opens_(files, OpenAnswerTrust::kRegularFiles),
      queue_(workers, [this] { Work(); }) {}

PageLookAhead::~PageLookAhead() {
  queue_.Stop();
}

void PageLookAhead::Request(std::string_view path, Depth depth) {
  std::lock_guard<std::mutex> lock(queue_.mutex());
  try {
    if (Queue::Record* record = queue_.RecordOf(path))
      queue_.PutFirst(*record, depth);
  } catch (const std::bad_alloc&) {
    // A hint only: the walk reads the page itself.
  }
}

void PageLookAhead::Expect(const std::vector<std::pair<std::string_view, Depth>>& paths) {
  std::lock_guard<std::mutex> lock(queue_.mutex());
  // The walk names the pages that follow on its way each time it takes a
  // page: the list replaces the one before.
  queue_.ClearRequested();
  try {
    for (const auto& [path, depth] : paths) {
      if (Queue::Record* record = queue_.RecordOf(path))
        queue_.PutRequested(*record, depth);
    }
  } catch (const std::bad_alloc&) {
  }
  queue_.WakeWorkers();
}

std::unique_ptr<PreparedPage> PageLookAhead::Take(std::string_view path) {
  std::unique_ptr<PreparedPage> page;
  {
    std::unique_lock<std::mutex> lock(queue_.mutex());
    Queue::Record* record = queue_.FindRecordOf(path);
    if (record == nullptr)
      return nullptr;
    page = queue_.Take(lock, *record);
  }
  // The page as the worker read it, if the file is still that one.
  if (page == nullptr || files_.VersionOf(path) != page->version)
    return nullptr;
  return page;
}

void PageLookAhead::GiveBack(std::unique_ptr<PreparedPage> page) {
  std::lock_guard<std::mutex> lock(queue_.mutex());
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
    std::lock_guard<std::mutex> lock(queue_.mutex());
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
  std::lock_guard<std::mutex> lock(queue_.mutex());
  if (Queue::Record* record = queue_.FindRecordOf(path))
    page = queue_.Forget(*record);
}

std::size_t PageLookAhead::PagesMet() {
  std::lock_guard<std::mutex> lock(queue_.mutex());
  return queue_.RecordsMet();
}

std::optional<bool> PageLookAhead::Opens(std::string_view path) {
  return opens_.Answer(path);
}

void PageLookAhead::Work() {
  Worker worker(*this);
  queue_.Serve(worker);
}

}  // namespace zarvinek::web
