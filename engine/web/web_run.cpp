#include "engine/web/web_run.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/document_list.h"
#include "engine/text_format.h"
#include "engine/web/anchor_cache.h"
#include "engine/web/link_attributes.h"
#include "engine/web/meta_refresh.h"
#include "engine/web/page_buffer.h"
#include "engine/web/page_encoding.h"
#include "engine/web/site_pages.h"
#include "engine/web/srcset.h"
#include "platform/codepage.h"

namespace zarvinek::web {
namespace {

constexpr auto kStatistics =
    "prozkoumaných souborů: %d\n"
    "nalezených odkazů: %d\n"
    "maximální dosažená hloubka: %d\n"
    "\n"
    "Odkazy v pořádku (*): %d\n"
    "Vadné odkazy (!): %d\n"
    "Odkazy do téhož dokumentu (#): %d\n"
    "Nezkontrolované odkazy (:): %d"_cp1250;

// One link of a document, its texts kept in the document's arena (the
// tokenizer's views hold only for one tag).
struct CollectedLink {
  std::size_t element, elementSize;
  std::size_t attribute, attributeSize;
  std::size_t value, valueSize;
  WebLine line;
  bool followed;
};

// Gathers the links of one document and its first `<base href>`.
class LinkCollector final : public StartTagSink {
 public:
  void Clear() {
    arena_.clear();
    links_.clear();
    hasBase_ = false;
  }

  /// While set, the anchors of each start tag are added to `anchors`.
  void CollectAnchors(PageAnchors* anchors) { anchors_ = anchors; }

  /// About how many bytes the links of the page take.
  std::size_t MemoryUse() const {
    return arena_.capacity() + links_.capacity() * sizeof(CollectedLink) + baseHref_.capacity();
  }

  void OnStartTag(const StartTag& tag) override {
    if (anchors_ != nullptr)
      anchors_->Add(tag);
    for (const TagAttribute& attribute : tag.attributes) {
      switch (RoleOfAttribute(tag.name, attribute.name)) {
        case AttributeRole::kNone:
          break;
        case AttributeRole::kLink:
          Add(tag.name, attribute.name, attribute.value, attribute.line, false);
          break;
        case AttributeRole::kFollowedLink:
          Add(tag.name, attribute.name, attribute.value, attribute.line, true);
          break;
        case AttributeRole::kSrcset:
          SplitSrcset(attribute.value, candidates_);
          for (std::string_view url : candidates_)
            Add(tag.name, attribute.name, url, attribute.line, false);
          break;
        case AttributeRole::kBase:
          if (!hasBase_) {
            hasBase_ = true;
            baseHref_.assign(attribute.value);
          }
          break;
        case AttributeRole::kRefresh:
          if (IsRefresh(tag)) {
            if (std::optional<std::string_view> url = RefreshUrl(attribute.value))
              Add(tag.name, attribute.name, *url, attribute.line, false);
          }
          break;
      }
    }
  }

  std::string_view Text(std::size_t offset, std::size_t size) const {
    return std::string_view(arena_).substr(offset, size);
  }
  const std::vector<CollectedLink>& links() const { return links_; }
  const std::string* baseHref() const { return hasBase_ ? &baseHref_ : nullptr; }

 private:
  static bool IsRefresh(const StartTag& tag) {
    for (const TagAttribute& attribute : tag.attributes) {
      if (attribute.name == "http-equiv")
        return IsRefreshPragma(attribute.value);
    }
    return false;
  }

  std::size_t Keep(std::string_view text) {
    std::size_t offset = arena_.size();
    arena_ += text;
    return offset;
  }

  void Add(std::string_view element, std::string_view attribute, std::string_view value,
           WebLine line, bool followed) {
    CollectedLink link;
    link.element = Keep(element);
    link.elementSize = element.size();
    link.attribute = Keep(attribute);
    link.attributeSize = attribute.size();
    link.value = Keep(value);
    link.valueSize = value.size();
    link.line = line;
    link.followed = followed;
    links_.push_back(link);
  }

  std::string arena_;
  std::vector<CollectedLink> links_;
  std::vector<std::string_view> candidates_;
  std::string baseHref_;
  bool hasBase_ = false;
  PageAnchors* anchors_ = nullptr;
};

// The answer of the file system for one target path, kept for the run.
struct TargetAnswer {
  bool ok = false;
  bool scheduled = false;   // its page has been put on the run's way
  std::string_view reason;  // for a target that is not ok
  std::string file;         // the file tested: the path, or its index file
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
// (once for its anchors alone) rather than kept.
constexpr std::size_t kReadAheadBudget = std::size_t{256} << 20;

class WebRun {
 public:
  WebRun(const WebCheckOptions& options, FileSystem& files, WebRunHost& host)
      : options_(options), files_(files), host_(host), anchors_(files) {}

  WebRunResult Run() {
    std::vector<std::string> starting = StartingDocuments();
    root_ = RootDirectory();
    // The starting documents in their order, each one's pages right after
    // it: a stack, the first on top. A file given twice (or under two
    // names) is read once.
    for (std::string& path : starting) {
      if (IsExcludedPath(path))
        continue;
      std::optional<FileIdentity> identity;
      if (FirstVisit(path, identity))
        pending_.push_back({std::move(path), 0, identity});
    }
    std::reverse(pending_.begin(), pending_.end());
    while (!pending_.empty()) {
      PendingDocument document = std::move(pending_.back());
      pending_.pop_back();
      std::size_t before = pending_.size();
      ReadDocument(document);
      // The pages found were pushed in link order: the first must be on top.
      std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(before), pending_.end());
    }
    if (result_.rootRelativeLinks > 0) {
      std::string text = std::to_string(result_.rootRelativeLinks);
      text += result_.rootRelativeLinks == 1 ? " link begins" : " links begin";
      text += " with '/' and ";
      text += result_.rootRelativeLinks == 1 ? "was" : "were";
      text += " not checked: --root-dir DIR checks them against the site's root directory";
      host_.OnNote(text);
    }
    return result_;
  }

 private:
  std::vector<std::string> StartingDocuments() {
    std::vector<std::string> documents;
    std::vector<std::string> errors;
    for (const std::string& file : options_.files) {
      if (files_.KindOf(file) == FileKind::kDirectory) {
        if (!firstDirectory_)
          firstDirectory_ = file;
        ListSitePages(files_, file, documents, errors);
      } else {
        documents.push_back(file);
      }
    }
    for (const std::string& error : errors)
      host_.OnMessage(error);
    return documents;
  }

  SiteRoot RootDirectory() const {
    const std::optional<std::string>& directory =
        options_.rootDirectory ? options_.rootDirectory : firstDirectory_;
    if (!directory)
      return SiteRoot();
    SiteRoot root(*directory);
    // Pages named the other way than the root (absolute or relative) are
    // inside it as well: '..' must stop at the root for them too.
    std::optional<std::string> canonical =
        files_.CanonicalPath(directory->empty() ? "." : *directory);
    if (canonical) {
      if (!directory->starts_with('/')) {
        root.SetOtherSpelling(*canonical);
      } else if (std::optional<std::string> working = files_.CanonicalPath(".")) {
        root.SetOtherSpelling(RelativeDirectory(*working, *canonical));
      }
    }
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

  bool ChecksFragments() const { return options_.checkFragments && !options_.dump; }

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
    std::unique_ptr<LinkCollector> readAhead;
    if (document.identity) {
      if (auto it = readAhead_.find(*document.identity); it != readAhead_.end()) {
        readAhead = std::move(it->second);
        readAhead_.erase(it);
        readAheadBytes_ -= readAhead->MemoryUse();
      }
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
      TokenizeHtml(PageText(pageBytes_.bytes(), decoded_), collector_);
      collector_.CollectAnchors(nullptr);
    }
    const LinkCollector& page = readAhead != nullptr ? *readAhead : collector_;
    documentAnchors_ = nullptr;  // looked up at its first link into the document itself

    LinkBase base = LinkBase::OfDocument(document.path, root_);
    if (const std::string* href = page.baseHref())
      base = base.WithBaseHref(*href, root_);
    for (const CollectedLink& link : page.links())
      CheckLink(document, base, page, link);
    if (readAhead != nullptr)
      spareCollectors_.push_back(std::move(readAhead));  // its memory serves the next one
  }

  std::string NotOpenedText(const std::string& path) {
    std::string text = "cannot read '";
    text += path;
    switch (files_.KindOf(path)) {
      case FileKind::kMissing:
        text += "': it does not exist";
        break;
      case FileKind::kDirectory:
        text += "': it is a directory";
        break;
      case FileKind::kRegular:
        // Such a file opens, but reading it may take what it holds away
        // (/proc/kmsg drains the kernel log), so it is never read.
        if (files_.IsOnPseudoFileSystem(path)) {
          text +=
              "': it lies on a file system that the kernel makes up as it is read (such as "
              "/proc or /sys), so it is not read as a page";
        } else if (pageBytes_.tooLarge()) {
          text += "': it is too large to hold in memory";
        } else {
          text += "': it is not readable";
        }
        break;
      default:
        text += "': it is not a regular file";
        break;
    }
    return text;
  }

  void CheckLink(const PendingDocument& document, const LinkBase& base, const LinkCollector& page,
                 const CollectedLink& link) {
    std::string_view value = page.Text(link.value, link.valueSize);
    base.Resolve(value, root_, target_);
    if (options_.dump) {
      host_.OnLinkFound({document.path, link.line, page.Text(link.element, link.elementSize),
                         page.Text(link.attribute, link.attributeSize), value, target_.kind,
                         target_.text});
      if (target_.kind == LinkKind::kLocal && link.followed)
        Follow(document, Answer(target_.text));
      return;
    }
    if (!options_.excludeLinks.empty() && options_.excludeLinks.Matches(value))
      return Report(VerdictMarker::kUnchecked, document, link, value, {}, kReasonExcluded);
    switch (target_.kind) {
      case LinkKind::kExternal:
        if (host_.TakeExternalLink({document.path, document.depth, link.line, value, target_.text,
                                    target_.fragment, target_.hasFragment}))
          return;
        return Report(VerdictMarker::kUnchecked, document, link, value, target_.text,
                      kReasonExternal);
      case LinkKind::kSameDocument:
        if (!SameDocumentFragmentHolds(document))
          return Report(VerdictMarker::kBroken, document, link, value, document.path,
                        kReasonFragment);
        return Report(VerdictMarker::kSameDocument, document, link, value, {}, {});
      case LinkKind::kRootRelative:
        ++result_.rootRelativeLinks;
        return Report(VerdictMarker::kUnchecked, document, link, value, {}, kReasonRootUnknown);
      case LinkKind::kDecodedSeparator:
        return Report(VerdictMarker::kBroken, document, link, value, {}, kReasonDecodedSeparator);
      case LinkKind::kLocal:
        break;
    }
    TargetAnswer& answer = Answer(target_.text);
    Depth depth = document.depth + 1;
    if (WithinDepthLimit(depth, options_.depthLimit) && result_.tally.deepestDepth < depth)
      result_.tally.deepestDepth = depth;
    if (answer.ok && !FragmentHolds(document, link, answer)) {
      Report(VerdictMarker::kBroken, document, link, value, answer.file, kReasonFragment);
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
  bool FragmentHolds(const PendingDocument& document, const CollectedLink& link,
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
  const PageAnchors* AnchorsOf(const PendingDocument& document, const CollectedLink& link,
                               const std::string& file, const FileIdentity& identity) {
    if (const PageAnchors* known = anchors_.Find(identity))
      return known;
    if (WillRead(document, link, identity) && readAheadBytes_ < kReadAheadBudget) {
      if (const PageAnchors* anchors = ReadAhead(file, identity))
        return anchors;
    }
    const PageAnchors* anchors = anchors_.AnchorsOf(file);
    ++result_.pagesReadForAnchors;
    return anchors;
  }

  // Whether the page of `identity`, not read yet, is on the run's way: it
  // waits for its turn, or this link will put it there (as Follow does).
  bool WillRead(const PendingDocument& document, const CollectedLink& link,
                const FileIdentity& identity) const {
    if (knownFiles_.count(identity) != 0)
      return true;
    return link.followed && options_.followLinks &&
           WithinDepthLimit(document.depth + 1, options_.depthLimit);
  }

  const PageAnchors* ReadAhead(const std::string& path, const FileIdentity& identity) {
    if (!pageBytes_.Read(files_, path))
      return nullptr;
    std::unique_ptr<LinkCollector> page;
    if (spareCollectors_.empty()) {
      page = std::make_unique<LinkCollector>();
    } else {
      page = std::move(spareCollectors_.back());
      spareCollectors_.pop_back();
      page->Clear();
    }
    PageAnchors* anchors = anchors_.Remember(identity);
    page->CollectAnchors(anchors);
    TokenizeHtml(PageText(pageBytes_.bytes(), decoded_), *page);
    page->CollectAnchors(nullptr);
    readAheadBytes_ += page->MemoryUse();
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
    if (FirstVisit(answer.file, identity))
      pending_.push_back({answer.file, depth, identity});
  }

  // The test of a target path, made once per run.
  TargetAnswer& Answer(const std::string& path) {
    auto [it, added] = answers_.try_emplace(path);
    TargetAnswer& answer = it->second;
    if (!added)
      return answer;
    // The working directory itself, as a relative path, is ".".
    const std::string& asked = path.empty() ? kWorkingDirectory : path;
    FileKind kind = files_.KindOf(asked);
    if (kind == FileKind::kDirectory) {
      for (const std::string& name : options_.indexFiles) {
        std::string index = JoinPath(path, name);
        if (files_.CanOpenForReading(index)) {
          answer.ok = true;
          answer.file = std::move(index);
          return answer;
        }
      }
      answer.file = path;
      answer.reason = kReasonNoIndexFile;
      return answer;
    }
    answer.file = path;
    if (kind == FileKind::kRegular) {
      answer.ok = files_.CanOpenForReading(asked);
      if (!answer.ok)
        answer.reason = kReasonNotReadable;
    } else {
      answer.reason = kind == FileKind::kMissing ? kReasonMissing : kReasonNotRegular;
    }
    return answer;
  }

  void Report(VerdictMarker marker, const PendingDocument& document, const CollectedLink& link,
              std::string_view value, std::string_view target, std::string_view reason) {
    LinkVerdict verdict{marker, false, document.path, document.depth, link.line, value, target};
    verdict.reason = reason;
    ReportWebVerdict(options_, verdict, result_.tally, host_, line_);
  }

  static inline const std::string kWorkingDirectory = ".";

  const WebCheckOptions& options_;
  FileSystem& files_;
  WebRunHost& host_;
  WebRunResult result_;
  SiteRoot root_;
  std::optional<std::string> firstDirectory_;
  std::vector<PendingDocument> pending_;
  std::unordered_set<FileIdentity, IdentityHash> knownFiles_;
  std::unordered_set<std::string> unknownPaths_;
  std::unordered_map<std::string, TargetAnswer> answers_;
  LinkCollector collector_;
  AnchorCache anchors_;
  // Pages read ahead of their turn, by identity, and the memory they take.
  std::unordered_map<FileIdentity, std::unique_ptr<LinkCollector>, IdentityHash> readAhead_;
  std::size_t readAheadBytes_ = 0;
  std::vector<std::unique_ptr<LinkCollector>> spareCollectors_;
  const PageAnchors* documentAnchors_ = nullptr;
  LinkTarget target_;
  PageBuffer pageBytes_;
  std::string decoded_;  // the text of a page in UTF-16
  std::string line_;
};

}  // namespace

WebRunResult RunWebCheck(const WebCheckOptions& options, FileSystem& files, WebRunHost& host) {
  return WebRun(options, files, host).Run();
}

std::string WebStatisticsText(const CheckTally& tally) {
  std::string text;
  FormatText(text, kStatistics.view(),
             {tally.documentsProcessed, tally.LinksFound(), tally.deepestDepth, tally.okCount,
              tally.brokenCount, tally.sameDocumentCount, tally.uncheckedCount});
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
    host.AddResultLine(line);
  }
  host.OnVerdict(verdict, tally);
}

}  // namespace zarvinek::web
