#include "engine/web/web_run.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/statistics_text.h"
#include "engine/text_format.h"
#include "engine/web/anchor_cache.h"
#include "engine/web/http_url.h"
#include "engine/web/markdown_page.h"
#include "engine/web/page_buffer.h"
#include "engine/web/page_encoding.h"
#include "engine/web/page_links.h"
#include "engine/web/page_look_ahead.h"
#include "engine/web/site_pages.h"
#include "engine/worker_start.h"
#include "platform/codepage.h"
#include "platform/free_memory.h"
#include "platform/open_file_limit.h"
#include "platform/system_resources.h"

namespace zarvinek::web {
namespace {

// The answer of the file system for one target path, kept for the run.
struct TargetAnswer {
  bool ok = false;
  bool scheduled = false;         // its page has been put on the run's way
  Reason reason = Reason::kNone;  // for a target that is not ok
  std::string file;               // the file tested: the path, or its index file
  // For an ok target, once a link with a fragment led to it: whether its
  // fragments are checked (it is a page that can be read, not excluded),
  // and the page's anchors.
  bool fragmentsAsked = false;
  const PageAnchors* anchors = nullptr;
};

struct IdentityHash {
  std::size_t operator()(const FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ull ^ identity.device);
  }
};

struct PendingDocument {
  std::string path;
  Depth depth;
  std::optional<FileIdentity> identity;
};

// The links of the pages read ahead of their turn may take this much
// memory; beyond it a page whose anchors are needed early is read twice
// (once for its anchors alone) rather than kept. On a generated site of
// 100,000 pages, where a link's fragment names a page thousands of pages
// before its turn, the run took 3.31 s and 179 MB with 96 MiB, 3.33 s and
// 218 MB with 256 MiB, 3.44 s and 147 MB with 64 MiB, 3.66 s and 116 MB
// with 32 MiB; the documentation sites of Debian never hold 10 MiB.
constexpr std::size_t kReadAheadBudget = std::size_t{96} << 20;
// Pages whose read-ahead links have been checked keep their room for the
// next page read ahead, up to this many of them.
constexpr std::size_t kSparePages = 8;
// The stretch of the run by which the workers' help is judged.
std::size_t pagesToJudgeWorkersBy = 1024;
// The workers may meet this many pages per page that the run asked them
// for, and this many besides; counted every so many pages.
constexpr std::size_t kPagesMetPerPage = 8;
constexpr std::size_t kPagesMetAtFirst = 4096;
constexpr std::size_t kPagesToCountMetPagesBy = 64;

class WebRun {
 public:
  WebRun(const WebCheckOptions& options, FileSystem& files, WebRunHost& host, unsigned jobs)
      : options_(options), files_(files), host_(host), jobs_(jobs), anchors_(files) {}

  WebRunResult Run() {
    std::vector<std::string> starting = StartingDocuments();
    root_ = RootDirectory();
    // The starting documents in their order, each one's pages right after
    // it: a stack, the first on top. A file given twice (or under two
    // names) is read once.
    for (std::string& path : starting) {
      if (IsExcludedPath(path)) {
        ++result_.startingDocumentsExcluded;
        continue;
      }
      std::optional<FileIdentity> identity;
      if (FirstVisit(path, identity))
        pending_.push_back({std::move(path), 0, identity});
    }
    std::reverse(pending_.begin(), pending_.end());
    if (files_.AnswersFromAnyThread()) {
      if (jobs_ == kJobsAsTheRunFinds) {
        workerStart_.emplace(DefaultJobs() - 1);
      } else if (jobs_ > 1) {
        lookAheadStore_.emplace(files_, LookAheadOptions(), jobs_ - 1);
        lookAhead_ = &*lookAheadStore_;
      }
    }
    while (!pending_.empty()) {
      StartWorkersWhenWorthIt();
      RequestNextPages();
      PendingDocument document = std::move(pending_.back());
      pending_.pop_back();
      std::size_t before = pending_.size();
      ReadDocument(document);
      ++pagesRead_;
      // The pages found were pushed in link order: the first must be on top.
      std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(before), pending_.end());
    }
    lookAhead_ = nullptr;
    lookAheadStore_.reset();
    if (result_.rootRelativeLinks > 0) {
      host_.OnNote(EnglishPluralMessage(
          "%d link begins with '/' and was not checked: --root-dir DIR checks them against the "
          "site's root directory",
          "%d links begin with '/' and were not checked: --root-dir DIR checks them against the "
          "site's root directory",
          result_.rootRelativeLinks, {std::to_string(result_.rootRelativeLinks)}));
    }
    return result_;
  }

 private:
  std::vector<std::string> StartingDocuments() {
    std::vector<std::string> documents;
    std::vector<MessageText> errors;
    for (const std::string& file : options_.files) {
      if (files_.KindOf(file) == FileKind::kDirectory) {
        if (!firstDirectory_)
          firstDirectory_ = file;
        ListSitePages(files_, file, documents, errors);
      } else {
        documents.push_back(file);
      }
    }
    for (const MessageText& error : errors)
      host_.OnMessage(error);
    return documents;
  }

  SiteRoot RootDirectory() const {
    const std::optional<std::string>& directory =
        options_.rootDirectory ? options_.rootDirectory : firstDirectory_;
    std::optional<std::string> working = files_.CanonicalPath(".");
    SiteRoot root = directory ? SiteRoot(*directory) : SiteRoot();
    if (working)
      root.SetWorkingDirectory(*working);
    if (options_.siteUrl) {
      std::string error;  // the caller gave a URL that parses
      root.SetSiteUrl(*options_.siteUrl, error);
    }
    if (!directory)
      return root;
    // Pages named the other way than the root (absolute or relative) are
    // inside it as well: '..' must stop at the root for them too.
    std::optional<std::string> canonical =
        files_.CanonicalPath(directory->empty() ? "." : *directory);
    if (canonical) {
      if (!directory->starts_with('/')) {
        root.SetOtherSpelling(*canonical);
      } else if (working) {
        root.SetOtherSpelling(RelativeDirectory(*working, *canonical));
      }
    }
    // And pages whose path names the root by neither spelling (through a
    // symbolic link, or "../site" from within site).
    root.FindByIdentity(files_);
    return root;
  }

  // Marks the file at `path` as known; false when it already was (or, for
  // a file that names nothing, when this very spelling was).
  bool FirstVisit(const std::string& path, std::optional<FileIdentity>& identity) {
    identity = files_.IdentityOf(path);
    if (identity)
      return knownFiles_.insert(*identity).second;
    return unknownPaths_.insert(path).second;
  }

  bool IsExcludedPath(std::string_view path) const {
    return !options_.excludePaths.empty() && options_.excludePaths.Matches(path);
  }

  const std::string* ExcludingPattern(std::string_view value) const {
    return options_.excludeLinks.empty() ? nullptr : options_.excludeLinks.MatchingPattern(value);
  }

  bool ChecksFragments() const { return options_.checkFragments && !options_.dump; }

  PageLookAheadOptions LookAheadOptions() const {
    PageLookAheadOptions options;
    options.followLinks = options_.followLinks;
    options.depthLimit = options_.depthLimit;
    options.checkFragments = ChecksFragments();
    options.excludePaths = options_.excludePaths;
    options.root = root_;
    options.testTargets = !options_.dump || options_.followLinks;
    options.columns = options_.columns;
    return options;
  }

  // With the default jobs: starts the workers once the run shows room for
  // them, and stops them where they do not pay (WorkerStart). What they
  // read is a head start only, so starting or stopping between two pages
  // changes nothing the run reports.
  void StartWorkersWhenWorthIt() {
    if (!workerStart_)
      return;
    if (lookAhead_ != nullptr) {
      if (!workerStart_->WorkersGoOn(pagesRead_)) {
        lookAhead_ = nullptr;
        lookAheadStore_.reset();
      }
      return;
    }
    // Counting the descriptors left costs a call for each one the limit
    // allows: asked only when workers are to start.
    if (unsigned workers = workerStart_->WorkersToStart(pagesRead_, pending_.size())) {
      if (unsigned fit = JobsWithinOpenFileLimit(workers + 1) - 1) {
        lookAheadStore_.emplace(files_, LookAheadOptions(), fit);
        lookAhead_ = &*lookAheadStore_;
      }
    }
  }

  // Names the pages below the top of the stack, which the run reads after
  // the top one and what it leads to, to the workers.
  void RequestNextPages() {
    if (lookAhead_ == nullptr)
      return;
    requests_.clear();
    const std::size_t count = std::min(pending_.size(), lookAhead_->workers() + 2);
    for (std::size_t i = 1; i < count; ++i) {
      const PendingDocument& next = pending_[pending_.size() - 1 - i];
      requests_.emplace_back(next.path, next.depth);
    }
    if (!requests_.empty())
      lookAhead_->Expect(requests_);
  }

  // A page that a worker read, as it still stands; its anchors go to the
  // cache under `identity` (unless held there already).
  std::unique_ptr<PreparedPage> TakeFromWorkers(const std::string& path,
                                                const std::optional<FileIdentity>& identity) {
    if (lookAhead_ == nullptr)
      return nullptr;
    std::unique_ptr<PreparedPage> page = lookAhead_->Take(path);
    if (page != nullptr && ChecksFragments() && identity) {
      if (PageAnchors* anchors = anchors_.Remember(*identity))
        *anchors = std::move(page->anchors);
    }
    return page;
  }

  // On a site whose pages the workers mostly fail to read before the run
  // comes to them (a generated site of 100,000 pages where the run goes
  // one chain 10,000 pages deep, each page found only in the one before),
  // what they read in vain costs the run more than it saves, in time and
  // in the memory of what they hold and met. Once fewer than half of the
  // pages of a stretch of the run were read by them, or they have met many
  // more pages than the run has come to, the workers stop and the run goes
  // on alone, as with one job.
  void CountWorkersHelp(bool helped) {
    ++pagesAskedOfWorkers_;
    ++pagesAskedOfWorkersInAll_;
    pagesFromWorkers_ += helped ? 1 : 0;
    if (pagesAskedOfWorkers_ % kPagesToCountMetPagesBy == 0 &&
        lookAhead_->PagesMet() > kPagesMetPerPage * pagesAskedOfWorkersInAll_ + kPagesMetAtFirst)
      return StopWorkers();
    if (pagesAskedOfWorkers_ < pagesToJudgeWorkersBy)
      return;
    if (2 * pagesFromWorkers_ < pagesAskedOfWorkers_)
      return StopWorkers();
    pagesAskedOfWorkers_ = pagesFromWorkers_ = 0;
  }

  void StopWorkers() {
    lookAhead_ = nullptr;
    lookAheadStore_.reset();
    workerStart_.reset();
    // The workers' heaps hold what they kept; the walk's own allocations
    // would not reuse it.
    ReturnFreeMemoryToSystem();
  }

  void KeepSpare(std::unique_ptr<PreparedPage> page) {
    if (lookAhead_ != nullptr)
      lookAhead_->GiveBack(std::move(page));
    else if (spareCollectors_.size() < kSparePages)
      spareCollectors_.push_back(std::move(page));  // its memory serves the next one
  }

  void ReadDocument(const PendingDocument& document) {
    result_.documents.push_back(document.path);
    ++result_.tally.documentsProcessed;
    if (result_.tally.deepestDepth < document.depth)
      result_.tally.deepestDepth = document.depth;
    if (options_.listProcessedFiles && !options_.dump)
      host_.AddResultLine(document.path);
    host_.OnDocumentStarted(document.path, result_.tally,
                            result_.tally.documentsProcessed + Count(pending_.size()));
    // A page read ahead of its turn (for its anchors) is not read again.
    std::unique_ptr<PreparedPage> readAhead;
    if (document.identity) {
      if (auto it = readAhead_.find(*document.identity); it != readAhead_.end()) {
        readAhead = std::move(it->second);
        readAhead_.erase(it);
        readAheadBytes_ -= readAhead->links.MemoryUse();
      }
    }
    if (readAhead == nullptr && lookAhead_ != nullptr) {
      readAhead = TakeFromWorkers(document.path, document.identity);
      CountWorkersHelp(readAhead != nullptr);
    } else if (lookAhead_ != nullptr) {
      lookAhead_->Forget(document.path);
    }
    if (readAhead == nullptr) {
      if (!pageBytes_.Read(files_, document.path)) {
        ++result_.documentsNotOpened;
        host_.OnDocumentNotOpened(document.path, NotOpenedText(document.path));
        return;
      }
      collector_.Clear();
      if (ChecksFragments() && document.identity)
        collector_.CollectAnchors(anchors_.Remember(*document.identity));
      collector_.PlaceColumns(options_.columns);
      ReadPage(document.path, PageText(pageBytes_.bytes(), decoded_), collector_);
      collector_.CollectAnchors(nullptr);
    }
    const PageLinks& page = readAhead != nullptr ? readAhead->links : collector_;
    documentAnchors_ = nullptr;  // looked up at its first link into the document itself
    foundNext_ = false;

    LinkBase base = LinkBase::OfDocument(document.path, root_);
    if (const std::string* href = page.baseHref())
      base = base.WithBaseHref(*href, root_);
    for (const PageLinks::Link& link : page.links())
      CheckLink(document, base, page, link);
    if (readAhead != nullptr)
      KeepSpare(std::move(readAhead));
  }

  MessageText NotOpenedText(const std::string& path) {
    switch (files_.KindOf(path)) {
      case FileKind::kMissing:
        return EnglishMessage("cannot read '%s': it does not exist", {path});
      case FileKind::kDirectory:
        return EnglishMessage("cannot read '%s': it is a directory", {path});
      case FileKind::kRegular:
        // Such a file opens, but reading it may take what it holds away
        // (/proc/kmsg drains the kernel log), so it is never read.
        if (files_.IsOnPseudoFileSystem(path)) {
          return EnglishMessage(
              "cannot read '%s': it lies on a file system that the kernel makes up as it is read "
              "(such as /proc or /sys), so it is not read as a page",
              {path});
        }
        if (pageBytes_.tooLarge())
          return EnglishMessage("cannot read '%s': it is too large to hold in memory", {path});
        return EnglishMessage("cannot read '%s': it is not readable", {path});
      default:
        return EnglishMessage("cannot read '%s': it is not a regular file", {path});
    }
  }

  void CheckLink(const PendingDocument& document, const LinkBase& base, const PageLinks& page,
                 const PageLinks::Link& link) {
    std::string_view value = page.Value(link);
    if (link.tooLong) {
      // No browser follows it: '!', shown by its start and why. The dump
      // shows where the start alone would lead. A URL that is never asked
      // of a server (an inline image as data:, javascript:) stays ':' as a
      // shorter one does: a page may well embed a picture of some megabytes.
      shownStart_.assign(value);
      shownStart_ += "... (over 2 MiB, not checked)";
      if (!options_.dump) {
        base.Resolve(value, root_, target_);
        if (target_.kind == LinkKind::kExternal && !IsHttpLink(target_.text))
          return Report(VerdictMarker::kUnchecked, document, link, shownStart_, {},
                        Reason::kExternal);
        return Report(VerdictMarker::kBroken, document, link, shownStart_, {},
                      Reason::kLinkTooLong);
      }
      value = shownStart_;
    }
    std::string_view rewritten = value;
    if (!options_.remaps.empty() && options_.remaps.Apply(value, remapped_))
      rewritten = remapped_;
    base.Resolve(rewritten, root_, target_);
    if (options_.dump) {
      host_.OnLinkFound({document.path, link.line, page.Element(link), page.Attribute(link), value,
                         target_.kind, target_.text});
      // A link left unchecked leads the run nowhere, in a dump too.
      if (target_.kind == LinkKind::kLocal && link.followed && !link.ignored &&
          !ExcludingPattern(value))
        Follow(document, Answer(target_.text, document));
      return;
    }
    if (link.ignored)
      return Report(VerdictMarker::kUnchecked, document, link, value, {}, Reason::kIgnoredByPage);
    if (const std::string* pattern = ExcludingPattern(value))
      return Report(VerdictMarker::kUnchecked, document, link, value, {}, Reason::kExcluded,
                    *pattern);
    switch (target_.kind) {
      case LinkKind::kExternal:
        if (host_.TakeExternalLink({document.path, document.depth, link.line, link.column,
                                    link.endColumn, value, target_.text, target_.fragment,
                                    target_.hasFragment}))
          return;
        return Report(VerdictMarker::kUnchecked, document, link, value, target_.text,
                      Reason::kExternal);
      case LinkKind::kSameDocument:
        if (!SameDocumentFragmentHolds(document))
          return Report(VerdictMarker::kBroken, document, link, value, document.path,
                        Reason::kFragment, NearestAnchor(documentAnchors_));
        return Report(VerdictMarker::kSameDocument, document, link, value, {}, {});
      case LinkKind::kRootRelative:
        ++result_.rootRelativeLinks;
        return Report(VerdictMarker::kUnchecked, document, link, value, {}, Reason::kRootUnknown);
      case LinkKind::kDecodedSeparator:
        return Report(VerdictMarker::kBroken, document, link, value, {}, Reason::kDecodedSeparator);
      case LinkKind::kLocal:
        break;
    }
    TargetAnswer& answer = Answer(target_.text, document);
    Depth depth = document.depth + 1;
    if (WithinDepthLimit(depth, options_.depthLimit) && result_.tally.deepestDepth < depth)
      result_.tally.deepestDepth = depth;
    if (answer.ok && !FragmentHolds(document, link, answer)) {
      Report(VerdictMarker::kBroken, document, link, value, answer.file, Reason::kFragment,
             NearestAnchor(answer.anchors));
    } else {
      Report(answer.ok ? VerdictMarker::kOk : VerdictMarker::kBroken, document, link, value,
             answer.file, answer.reason);
    }
    if (link.followed)
      Follow(document, answer);
  }

  // Whether the fragment of `target_`, a link to the document itself, names
  // a place of it (the run took its anchors as it read it).
  bool SameDocumentFragmentHolds(const PendingDocument& document) {
    if (!ChecksFragments() || !target_.hasFragment || !document.identity)
      return true;
    if (documentAnchors_ == nullptr)
      documentAnchors_ = anchors_.Find(*document.identity);
    if (documentAnchors_ == nullptr)
      return true;
    return CountFragment(documentAnchors_->Holds(target_.fragment));
  }

  // Whether the fragment of `target_` names a place of the page that
  // `answer` (ok) found; true when there is nothing to check: no fragment,
  // a target that is no page, or one that is excluded or cannot be read.
  bool FragmentHolds(const PendingDocument& document, const PageLinks::Link& link,
                     TargetAnswer& answer) {
    if (!ChecksFragments() || !target_.hasFragment)
      return true;
    if (!answer.fragmentsAsked) {
      answer.fragmentsAsked = true;
      if (HasPageExtension(answer.file) && !IsExcludedPath(answer.file)) {
        if (std::optional<FileIdentity> identity = files_.IdentityOf(answer.file))
          answer.anchors = AnchorsOf(document, link, answer.file, *identity);
      }
    }
    if (answer.anchors == nullptr)
      return true;
    return CountFragment(answer.anchors->Holds(target_.fragment));
  }

  bool CountFragment(bool holds) {
    ++result_.fragmentLinks;
    if (!holds)
      ++result_.brokenFragments;
    return holds;
  }

  // The anchors of the page of `answer`: known if the run has read it; a
  // page that the run will read later is read now, links and anchors at
  // once, and kept for its turn; any other page is read for its anchors.
  const PageAnchors* AnchorsOf(const PendingDocument& document, const PageLinks::Link& link,
                               const std::string& file, const FileIdentity& identity) {
    if (const PageAnchors* known = anchors_.Find(identity))
      return known;
    if (WillRead(document, link, identity) && readAheadBytes_ < kReadAheadBudget) {
      if (const PageAnchors* anchors = ReadAhead(file, identity))
        return anchors;
    }
    ++result_.pagesReadForAnchors;
    if (std::unique_ptr<PreparedPage> page = TakeFromWorkers(file, std::nullopt)) {
      // As AnchorCache::AnchorsOf keeps them: under the file's identity
      // as it stands now.
      const FileIdentity& now = page->version.identity;
      if (!anchors_.Tried(now)) {
        *anchors_.Remember(now) = std::move(page->anchors);
        return anchors_.Find(now);
      }
    }
    return anchors_.AnchorsOf(file);
  }

  // Whether the page of `identity`, not read yet, is on the run's way: it
  // waits for its turn, or this link will put it there (as Follow does).
  bool WillRead(const PendingDocument& document, const PageLinks::Link& link,
                const FileIdentity& identity) const {
    if (knownFiles_.count(identity) != 0)
      return true;
    return link.followed && options_.followLinks &&
           WithinDepthLimit(document.depth + 1, options_.depthLimit);
  }

  const PageAnchors* ReadAhead(const std::string& path, const FileIdentity& identity) {
    std::unique_ptr<PreparedPage> page = TakeFromWorkers(path, identity);
    const PageAnchors* anchors = nullptr;
    if (page != nullptr) {
      anchors = anchors_.Find(identity);
    } else {
      if (!pageBytes_.Read(files_, path))
        return nullptr;
      if (spareCollectors_.empty()) {
        page = std::make_unique<PreparedPage>();
      } else {
        page = std::move(spareCollectors_.back());
        spareCollectors_.pop_back();
        page->links.Clear();
      }
      PageAnchors* collected = anchors_.Remember(identity);
      page->links.CollectAnchors(collected);
      page->links.PlaceColumns(options_.columns);
      ReadPage(path, PageText(pageBytes_.bytes(), decoded_), page->links);
      page->links.CollectAnchors(nullptr);
      page->links.ShrinkToFit();
      anchors = collected;
    }
    readAheadBytes_ += page->links.MemoryUse();
    result_.readAheadPeakBytes = std::max(result_.readAheadPeakBytes, readAheadBytes_);
    readAhead_[identity] = std::move(page);
    ++result_.pagesReadAhead;
    return anchors;
  }

  // Puts the page of a followed link on the run's way, unless its file is
  // known already (under this path or another) or lies beyond the depth
  // limit; only pages a browser shows as HTML are read.
  void Follow(const PendingDocument& document, TargetAnswer& answer) {
    Depth depth = document.depth + 1;
    if (!answer.ok || answer.scheduled || !options_.followLinks ||
        !WithinDepthLimit(depth, options_.depthLimit) || !HasPageExtension(answer.file)) {
      return;
    }
    answer.scheduled = true;
    if (IsExcludedPath(answer.file))
      return;
    std::optional<FileIdentity> identity;
    if (FirstVisit(answer.file, identity)) {
      pending_.push_back({answer.file, depth, identity});
      // The first page found in a page is the one the run reads next.
      if (lookAhead_ != nullptr && !foundNext_) {
        foundNext_ = true;
        lookAhead_->Request(answer.file, depth);
      }
    }
  }

  // The test of a target path, made once per run (once for links from
  // Markdown pages and once for the others, which find a directory's page
  // under other names).
  TargetAnswer& Answer(const std::string& path, const PendingDocument& document) {
    const bool fromMarkdown = HasMarkdownExtension(document.path);
    auto [it, added] = (fromMarkdown ? markdownAnswers_ : answers_).try_emplace(path);
    TargetAnswer& answer = it->second;
    if (!added)
      return answer;
    // A regular file that a worker tested and that is as it found it.
    if (lookAhead_ != nullptr && !path.empty()) {
      if (std::optional<bool> opens = lookAhead_->Opens(path)) {
        answer.file = path;
        answer.ok = *opens;
        if (!answer.ok)
          answer.reason = Reason::kNotReadable;
        return answer;
      }
    }
    // The working directory itself, as a relative path, is ".".
    const std::string& asked = path.empty() ? kWorkingDirectory : path;
    FileKind kind = files_.KindOf(asked);
    if (kind == FileKind::kDirectory) {
      // A code host shows a directory by its README.md, then its index.md,
      // and a Markdown page links to directories for that.
      if (fromMarkdown) {
        for (std::string_view name : {"README.md", "index.md"}) {
          if (FindIndex(path, name, answer))
            return answer;
        }
      }
      for (const std::string& name : options_.indexFiles) {
        if (FindIndex(path, name, answer))
          return answer;
      }
      // The working directory has a name to show too.
      answer.file = path.empty() ? "./" : path;
      answer.reason = Reason::kNoIndexFile;
      return answer;
    }
    answer.file = path;
    if (kind == FileKind::kRegular) {
      answer.ok = files_.CanOpenForReading(asked);
      if (!answer.ok)
        answer.reason = Reason::kNotReadable;
    } else if (kind == FileKind::kMissing && FindWithFallbackExtension(path, answer.file)) {
      answer.ok = true;
    } else {
      answer.reason = kind == FileKind::kMissing ? Reason::kMissing : Reason::kNotRegular;
    }
    return answer;
  }

  // The first file of `path` and a fallback extension that opens, into
  // `file`; a directory by its form ("about/") has none.
  bool FindWithFallbackExtension(const std::string& path, std::string& file) {
    if (path.empty() || path.back() == '/')
      return false;
    for (const std::string& extension : options_.fallbackExtensions) {
      fallback_.assign(path).append(".").append(extension);
      if (files_.KindOf(fallback_) == FileKind::kRegular && files_.CanOpenForReading(fallback_)) {
        file = fallback_;
        return true;
      }
    }
    return false;
  }

  // Whether the directory `path` has a file `name` that opens; it is then
  // the file of `answer`.
  bool FindIndex(const std::string& path, std::string_view name, TargetAnswer& answer) {
    std::string index = JoinPath(path, name);
    if (!files_.CanOpenForReading(index))
      return false;
    answer.ok = true;
    answer.file = std::move(index);
    return true;
  }

  // The id or name of `anchors` nearest to the fragment of `target_`,
  // which it does not hold; empty when none is near.
  std::string_view NearestAnchor(const PageAnchors* anchors) {
    nearestAnchor_ = anchors != nullptr ? anchors->Nearest(target_.fragment) : std::string();
    return nearestAnchor_;
  }

  // `detail` is what the verdict's reason text names besides the reason:
  // the pattern that excluded a link, the anchor nearest to a fragment.
  void Report(VerdictMarker marker, const PendingDocument& document, const PageLinks::Link& link,
              std::string_view value, std::string_view target, Reason reason,
              std::string_view detail = {}) {
    LinkVerdict verdict{marker, false, document.path, document.depth, link.line, value, target};
    verdict.column = link.column;
    verdict.endColumn = link.endColumn;
    verdict.reason = reason;
    verdict.reasonDetail = detail;
    ReportWebVerdict(options_, verdict, result_.tally, host_, line_);
  }

  static inline const std::string kWorkingDirectory = ".";

  const WebCheckOptions& options_;
  FileSystem& files_;
  WebRunHost& host_;
  const unsigned jobs_;
  WebRunResult result_;
  SiteRoot root_;
  std::optional<std::string> firstDirectory_;
  std::string nearestAnchor_;
  std::vector<PendingDocument> pending_;
  std::unordered_set<FileIdentity, IdentityHash> knownFiles_;
  std::unordered_set<std::string> unknownPaths_;
  std::unordered_map<std::string, TargetAnswer> answers_;
  std::unordered_map<std::string, TargetAnswer> markdownAnswers_;
  PageLinks collector_;
  AnchorCache anchors_;
  // Pages read ahead of their turn, by identity, and the memory they take.
  std::unordered_map<FileIdentity, std::unique_ptr<PreparedPage>, IdentityHash> readAhead_;
  std::size_t readAheadBytes_ = 0;
  std::vector<std::unique_ptr<PreparedPage>> spareCollectors_;
  std::optional<WorkerStart> workerStart_;  // with the default jobs, until workers stop for good
  std::size_t pagesRead_ = 0;
  std::optional<PageLookAhead> lookAheadStore_;
  PageLookAhead* lookAhead_ = nullptr;  // while the run has workers
  std::size_t pagesAskedOfWorkers_ = 0;
  std::size_t pagesFromWorkers_ = 0;
  std::size_t pagesAskedOfWorkersInAll_ = 0;  // over the whole run
  bool foundNext_ = false;                    // in the page being checked
  std::vector<std::pair<std::string_view, Depth>> requests_;
  const PageAnchors* documentAnchors_ = nullptr;
  LinkTarget target_;
  PageBuffer pageBytes_;
  std::string shownStart_;  // the start of a link too long to check
  std::string fallback_;    // a path with a fallback extension, being tried
  std::string remapped_;    // a link as --remap rewrote it
  std::string decoded_;     // the text of a page in UTF-16
  std::string line_;
};

}  // namespace

WebRunResult RunWebCheck(const WebCheckOptions& options, FileSystem& files, WebRunHost& host,
                         unsigned jobs) {
  return WebRun(options, files, host, jobs).Run();
}

void SetPagesToJudgeWorkersByForTesting(std::size_t pages) {
  pagesToJudgeWorkersBy = pages;
}

std::string WebStatisticsText(const CheckTally& tally) {
  std::string text;
  ComposeStatistics(text, tally, false);
  return text;
}

void ReportWebVerdict(const WebCheckOptions& options, LinkVerdict verdict, CheckTally& tally,
                      WebRunHost& host, std::string& line) {
  switch (verdict.marker) {
    case VerdictMarker::kSameDocument:
      ++tally.sameDocumentCount;
      verdict.listed = options.showSameDocument;
      break;
    case VerdictMarker::kUnchecked:
      ++tally.uncheckedCount;
      verdict.listed = options.showUnchecked;
      break;
    case VerdictMarker::kBroken:
      ++tally.brokenCount;
      verdict.listed = true;
      break;
    case VerdictMarker::kOk:
      ++tally.okCount;
      verdict.listed = options.showOk;
      break;
    case VerdictMarker::kAlreadyChecked:  // never in web mode
      verdict.listed = false;
      break;
  }
  if (verdict.listed) {
    char markerByte = static_cast<char>(verdict.marker);
    if (options.showDepth) {
      FormatText(line, "%d%c %s (%d): %s",
                 {verdict.depth, markerByte, verdict.document, verdict.line, verdict.link});
    } else {
      FormatText(line, "%c %s (%d): %s",
                 {markerByte, verdict.document, verdict.line, verdict.link});
    }
    host.AddVerdictLine(line, verdict);
  }
  host.OnVerdict(verdict, tally);
}

}  // namespace zarvinek::web
