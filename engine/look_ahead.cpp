#include "engine/look_ahead.h"

#include <algorithm>
#include <new>

#include "engine/directory_cache.h"
#include "engine/link_check.h"
#include "engine/link_path.h"
#include "platform/text_reader.h"

namespace zarvinek {
namespace {

// A document whose links take more than this is left to the walk, which
// checks them as it reads them instead of holding them all.
constexpr std::size_t kLargestPreparedDocument = 16u << 20;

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
  std::unique_ptr<PreparedDocument> Prepare(const std::string& path, const Queue::Task& task,
                                            std::vector<Queue::Found>& found) {
    const Depth depth = task.depth;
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
    if (options.linkColumns)
      scanner.CountColumns();
    for (auto chunk = reader_.NextChunk(); !chunk.empty(); chunk = reader_.NextChunk()) {
      if (owner_.queue_.stopping())
        break;
      scanner.Feed(chunk, *this);
      if (tooLarge_)
        break;
    }
    bool whole = !tooLarge_ && !owner_.queue_.stopping();
    reader_.Close();
    // A file changed while it was read, or replaced between the question
    // and the open, is left to the walk.
    if (!whole || files.VersionOf(path) != version)
      return nullptr;
    return prepared;
  }

  void OnLink(std::string_view link, LinkContext context, LineNumber line,
              LinkColumns columns) override {
    const CheckOptions& options = owner_.options_;
    const LinkClass linkClass = ClassifyLink(link, options.checkRootLinks);
    if (tooLarge_ || linkClass == LinkClass::kIgnored)
      return;
    PreparedDocument& prepared = *prepared_;
    PreparedDocument::Link& record = prepared.links.emplace_back();
    record.line = line;
    record.columns = columns;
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
      if (owner_.opens_.TestFirst(target_) && crawl_ && IsFollowable(context))
        found_->push_back({EntryPath(target_), true});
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
  std::vector<Queue::Found>* found_ = nullptr;
  bool crawl_ = false;
  bool tooLarge_ = false;
};

LookAhead::LookAhead(FileSystem& files, const CheckOptions& options, unsigned workers)
    : files_(files),
      options_(options),
      opens_(files, OpenAnswerTrust::kAnyTarget),
      queue_(workers, [this] { Work(); }) {}

LookAhead::~LookAhead() {
  queue_.Stop();
}

void LookAhead::Request(const std::vector<std::pair<std::string_view, Depth>>& paths) {
  std::lock_guard<std::mutex> lock(queue_.mutex());
  for (const auto& [path, depth] : paths) {
    if (Queue::Record* record = queue_.RecordOf(path))
      queue_.PutRequested(*record, depth);
  }
  queue_.WakeWorkers();
}

std::unique_ptr<PreparedDocument> LookAhead::Take(std::string_view path) {
  std::unique_ptr<PreparedDocument> prepared;
  {
    std::unique_lock<std::mutex> lock(queue_.mutex());
    // Recorded when new, so that no worker starts it later.
    Queue::Record* record = queue_.RecordOf(path);
    if (record == nullptr)
      return nullptr;
    prepared = queue_.Take(lock, *record);
  }
  // Read as the file stands when the walk comes to it, or not at all.
  if (prepared && files_.VersionOf(path) != prepared->version)
    prepared.reset();
  return prepared;
}

bool LookAhead::Opens(std::string_view path) {
  if (std::optional<bool> opens = opens_.Answer(path))
    return *opens;
  return files_.CanOpenForReading(path);
}

void LookAhead::Work() {
  Worker worker(*this);
  queue_.Serve(worker);
}

}  // namespace zarvinek
