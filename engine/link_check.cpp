#include "engine/link_check.h"

#include <charconv>
#include <cstring>

#include "engine/link_path.h"

namespace zarvinek {
namespace {

// Writes `number` in decimal, as "%d" writes it, into `digits`; returns
// its end.
char* PutNumber(char (&digits)[24], std::int64_t number) {
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;  // 24 bytes hold every 64-bit number
  return end;
}

// Copies [from, from + size) to `at`; returns the end of the copy. An empty
// text may have no bytes at all (a null `from`), which memcpy must not get.
char* Put(char* at, const char* from, std::size_t size) {
  if (size != 0)
    std::memcpy(at, from, size);
  return at + size;
}

// The entry that FindDocumentEntry finds for `target`. The exact bytes are
// looked up first, in the slot of the directory cache that the directory
// query of the same path used (`known`); only a target met for the first time under these
// bytes is looked up in the list's index. A slot is given only the entry
// that the index itself gave for its bytes (or the entry just made for
// them), and within a run the index's answer for given bytes never
// changes: an entry is only added where the index found none, so it
// matches no bytes that had an answer. So the slot answers as the index
// would, with either comparison, even for a list that holds two paths
// differing only in case.
DocumentEntry* FindTarget(std::string_view target, DirectoryCache::DocumentPlace& known,
                          RunContext& run) {
  if (DocumentEntry* entry = known.entry())
    return entry;
  DocumentEntry* met = FindDocumentEntry(run.list, target, run.options.caseSensitive);
  if (known.usable() && met != nullptr && met->path == target)
    known.Set(met);
  return met;
}

// Whether the entry's own path passes the open test: the answer that the
// run had when it recorded the entry, or, when that test was of another
// spelling, the answer asked now and kept.
bool EntryOpens(DocumentEntry& entry, RunContext& run) {
  if (!entry.opened.has_value())
    entry.opened = run.directories.CanOpenForReading(entry.path);
  return *entry.opened;
}

}  // namespace

LinkClass ClassifyLink(std::string_view link, bool checkRootLinks) {
  if (!link.empty() && link.front() == '#')
    return LinkClass::kSameDocument;
  if (link.find(':') != std::string_view::npos)
    return LinkClass::kUnchecked;
  if (!link.empty() && link.front() == '/' && !checkRootLinks)
    return LinkClass::kIgnored;
  return LinkClass::kTarget;
}

// Links of these tags lead to documents that the run may go on to check.
bool IsFollowable(LinkContext context) {
  // Context 15 gives (15 - 1) % 7 + 1 = 1, tag A; context 18 gives 4, IMG, which is not followed.
  TagCode tag = TagOfContext(context);
  return tag == kTagA || tag == kTagFrame || tag == kTagArea;
}

void CheckLink(std::string_view link, LinkContext context, LineNumber line, RunContext& run) {
  const DocumentEntry& referring = *run.list.current;
  switch (ClassifyLink(link, run.options.checkRootLinks)) {
    case LinkClass::kSameDocument:
      return ReportLink(VerdictMarker::kSameDocument, run, referring.path, line, link,
                        referring.depth);
    case LinkClass::kUnchecked:
      return ReportLink(VerdictMarker::kUnchecked, run, referring.path, line, link,
                        referring.depth);
    case LinkClass::kIgnored:
      return;
    case LinkClass::kTarget:
      break;
  }
  ResolveLinkPath(run.targetPath, referring.path, link, run.options.directoryFileName,
                  run.directories);
  CheckLinkTarget(link, context, line, run.targetPath, run);
}

void CheckLinkTarget(std::string_view link, LinkContext context, LineNumber line,
                     std::string_view target, RunContext& run) {
  const DocumentEntry& referring = *run.list.current;
  auto report = [&](VerdictMarker marker) {
    ReportLink(marker, run, referring.path, line, link, referring.depth, target);
  };
  Depth depth = referring.depth + 1;
  bool followed = run.options.followLinks && IsFollowable(context);
  // Valid up to the next question to run.directories; nothing below asks one.
  DirectoryCache::DocumentPlace known = run.directories.DocumentOf(target);
  if (DocumentEntry* met = FindTarget(target, known, run)) {
    report(VerdictMarker::kAlreadyChecked);
    // A page first met through a tag that is not followed (a LINK rel=next
    // in the head of every page, say) would otherwise never be scanned: it
    // is scanned as if this link had been its first. The place remembers
    // an entry seen marked, to spare the next links a look at the entry.
    if (followed && !known.knownToBeScanned()) {
      if (!met->toBeScanned && WithinDepthLimit(depth, run.options.depthLimit) &&
          EntryOpens(*met, run))
        PromoteDocument(run.list, *met, depth, &run.tally);
      if (met->toBeScanned && known.entry() == met)
        known.NoteToBeScanned();
    }
    return;
  }
  const bool targetOpens = run.directories.CanOpenForReading(target);
  report(targetOpens ? VerdictMarker::kOk : VerdictMarker::kBroken);
  // Recorded even when it is not to be scanned, so that a later link to
  // the same target is reported '@'.
  if (AddDocument(run.list, target, run.options.caseSensitive, depth, run.options.depthLimit,
                  &run.tally, targetOpens && followed)) {
    DocumentEntry& added = *run.list.insertionPoint;
    // The entry holds '/' where the target had '\': its own open test is
    // asked only if a followed link ever needs it.
    if (added.path == target)
      added.opened = targetOpens;
    else
      added.opened.reset();
    if (known.usable() && added.path == target) {
      known.Set(&added);
      if (added.toBeScanned)
        known.NoteToBeScanned();
    }
  }
}

void ReportLink(VerdictMarker marker, RunContext& run, std::string_view path, LineNumber line,
                std::string_view link, Depth depth, std::string_view target) {
  const CheckOptions& options = run.options;
  CheckTally& tally = run.tally;
  bool listed = false;
  switch (marker) {
    case VerdictMarker::kSameDocument:
      ++tally.sameDocumentCount;
      listed = options.showSameDocument;
      break;
    case VerdictMarker::kUnchecked:
      ++tally.uncheckedCount;
      listed = options.showUnchecked;
      break;
    case VerdictMarker::kAlreadyChecked:
      ++tally.alreadyCheckedCount;
      listed = options.showAlreadyChecked;
      break;
    case VerdictMarker::kBroken:
      ++tally.brokenCount;
      listed = true;
      break;
    case VerdictMarker::kOk:
      ++tally.okCount;
      listed = options.showOk;
      break;
    default:  // not a verdict: nothing is counted or reported
      return;
  }
  if (listed) {
    ComposeResultLine(run.text, options.showDepth, depth, marker, path, line, link);
    run.host.AddResultLine(run.text);
  }
  LinkVerdict verdict{marker, listed, path, depth, line, link, target};
  verdict.column = run.linkColumns.column;
  verdict.endColumn = run.linkColumns.endColumn;
  run.host.OnVerdict(verdict, tally);
}

void ComposeResultLine(std::string& out, bool withDepth, Depth depth, VerdictMarker marker,
                       std::string_view path, LineNumber line, std::string_view link) {
  // Put together in one piece of the known size rather than through
  // FormatText or appends: this runs for every listed link, and a site
  // lists millions.
  char depthDigits[24];
  char* const depthEnd = withDepth ? PutNumber(depthDigits, depth) : depthDigits;
  char lineDigits[24];
  char* const lineEnd = PutNumber(lineDigits, line);
  const auto depthLength = static_cast<std::size_t>(depthEnd - depthDigits);
  const auto lineLength = static_cast<std::size_t>(lineEnd - lineDigits);
  out.resize(depthLength + 2 + path.size() + 2 + lineLength + 3 + link.size());
  char* at = Put(out.data(), depthDigits, depthLength);
  *at++ = static_cast<char>(marker);
  *at++ = ' ';
  at = Put(at, path.data(), path.size());
  at = Put(at, " (", 2);
  at = Put(at, lineDigits, lineLength);
  at = Put(at, "): ", 3);
  Put(at, link.data(), link.size());
}

}  // namespace zarvinek
