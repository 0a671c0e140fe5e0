// A check run of web mode: pages read with the HTML tokenizer, links
// resolved as a browser resolves them, every link its own verdict.
//
// It shares the verdict markers, the tally, the result-line format and the
// file-system seam with the run of the old rules (engine/check_run.h), and
// nothing else: the two runs are separate paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_host.h"
#include "engine/check_options.h"
#include "engine/message_text.h"
#include "engine/web/html_tokenizer.h"
#include "engine/web/link_target.h"
#include "engine/web/pattern_set.h"
#include "engine/web/text_columns.h"
#include "engine/web/url_remap.h"
#include "platform/file_system.h"

namespace zarvinek::web {

/// What a web run is asked to do.
struct WebCheckOptions {
  /// The starting documents, as given: pages, or directories that stand
  /// for every page below them (ListSitePages).
  std::vector<std::string> files;
  /// Links of a, area, frame and iframe lead on to the pages they name.
  bool followLinks = false;
  /// Pages deeper than this are not read (the FILEs are at depth 0);
  /// kNoDepthLimit for none.
  Depth depthLimit = kNoDepthLimit;
  /// Where links from '/' lead; absent: the first FILE that is a
  /// directory, and without one such links are not checked.
  std::optional<std::string> rootDirectory;
  /// The address at which the root directory is published: links to it
  /// and below it are files below the root (SiteRoot::SetSiteUrl). Must
  /// be an http or https URL.
  std::optional<std::string> siteUrl;
  /// Rules that rewrite each link (as written, character references
  /// decoded) before it is resolved; its result line still shows the link
  /// as written, and --exclude matches that.
  UrlRemaps remaps;
  /// The names under which a directory's page is looked for, in order.
  std::vector<std::string> indexFiles = {"index.html", "index.htm"};
  /// A path that names nothing leads to the first file of its name and one
  /// of these extensions (without the '.') that opens, as static servers
  /// serve `/about` from `about.html`; tried in order. None by default.
  std::vector<std::string> fallbackExtensions;
  /// Which verdicts get a result line ('!' always does).
  bool showUnchecked = false;
  bool showOk = false;
  bool showSameDocument = false;
  /// Result lines begin with the depth of the referring document.
  bool showDepth = false;
  /// A result line with the path of each document as it is read.
  bool listProcessedFiles = false;
  /// A link's fragment (#name) must name a place in the page that it leads
  /// to: the id of an element or the name of an `a`. Checked for targets
  /// that are pages (.html, .htm, .xhtml, or a directory's index file) and
  /// for links into the same document; the anchors of each page are read
  /// once, also of pages that the run does not follow.
  bool checkFragments = true;
  /// Links whose value (as written, character references decoded)
  /// matches are not checked: ':' with the reason kExcluded.
  PatternSet excludeLinks;
  /// Documents whose path (as the run names it) matches are not read,
  /// neither as starting documents nor when a link leads to them; links
  /// to them are still tested, their fragments are not.
  PatternSet excludePaths;
  /// Only report every link found (OnLinkFound), check nothing. With
  /// `followLinks`, the pages that links lead to are read as well.
  bool dump = false;
  /// The verdicts carry the columns of their links (LinkVerdict::column),
  /// for the reports that show them; a run without them spares the count.
  bool columns = false;
};

/// One link as a document holds it, for --dump. The views hold only for
/// the call.
struct FoundLink {
  std::string_view document;
  WebLine line;
  std::string_view element;
  std::string_view attribute;
  /// As written, character references decoded (one candidate of a srcset).
  std::string_view value;
  /// What it leads to (LinkTarget::text): the percent-decoded path, or the
  /// URL of an external link; empty for the document itself.
  LinkKind kind;
  std::string_view decoded;
};

/// An external link as a document holds it, offered to the host (--external).
/// The views hold only for the call.
struct ExternalLinkFound {
  std::string_view document;
  Depth depth;
  WebLine line;
  WebColumn column;  // as LinkVerdict has them
  WebColumn endColumn;
  /// As written, character references decoded.
  std::string_view value;
  /// The URL without its fragment (LinkTarget::text).
  std::string_view url;
  std::string_view fragment;
  bool hasFragment;
};

/// What a web run reports, as it goes, beside its result lines and
/// verdicts (`RunEvents`; a verdict's `target` holds the file tested for
/// '*' and '!', the URL for an external ':'). Calls come from the run's
/// thread.
class WebRunHost : public RunEvents {
 public:
  /// The result line of `verdict` (just before OnVerdict gets it).
  virtual void AddVerdictLine(std::string_view line, const LinkVerdict& /*verdict*/) {
    AddResultLine(line);
  }
  /// A document is about to be read; `documentsKnown` counts the documents
  /// read and waiting to be read.
  virtual void OnDocumentStarted(std::string_view /*path*/, const CheckTally& /*tally*/,
                                 Count /*documentsKnown*/) {}
  /// With `dump`: a link found.
  virtual void OnLinkFound(const FoundLink& /*link*/) {}
  /// An external link, before it gets its verdict ':'. Returning true
  /// takes it over: the run then neither counts nor lists it, and the host
  /// gives it its verdict later, with ReportWebVerdict (--external checks
  /// such links once the run is over).
  virtual bool TakeExternalLink(const ExternalLinkFound& /*link*/) { return false; }
  /// A starting document (or a page that vanished since its link was
  /// tested) cannot be read; `message` says so in a sentence.
  virtual void OnDocumentNotOpened(std::string_view path, const MessageText& message) = 0;
  /// Any other message for the user (a directory that cannot be listed).
  virtual void OnMessage(const MessageText& message) = 0;
  /// A remark for the user about what the run passed over, which is no
  /// failure (the count of links from '/' that were not checked).
  virtual void OnNote(const MessageText& message) { OnMessage(message); }
};

struct WebRunResult {
  CheckTally tally;
  Count documentsNotOpened = 0;
  /// Starting documents left unread because --exclude-path matches them.
  Count startingDocumentsExcluded = 0;
  /// Links from '/' that were not checked, for want of a root directory.
  Count rootRelativeLinks = 0;
  /// Links whose fragment was looked up, and those whose fragment names no
  /// place of the page.
  Count fragmentLinks = 0;
  Count brokenFragments = 0;
  /// Pages read only for their anchors (beyond the run's reach), and pages
  /// read ahead of their turn because a fragment needed their anchors.
  Count pagesReadForAnchors = 0;
  Count pagesReadAhead = 0;
  /// The most memory that the links of pages read ahead took at once.
  std::size_t readAheadPeakBytes = 0;
  /// The path of every document read (or tried), in the order read.
  std::vector<std::string> documents;
};

/// Checks (or with `dump`, lists) the links of every starting document and,
/// with `followLinks`, of the pages that they lead to, depth first: the
/// pages found in a document are read right after it, in the order of
/// their links. A document is read once, whatever path leads to it (its
/// identity is the file's); it is named by the path that first reached it.
/// Each target path is tested once; every link gets its own verdict.
///
/// With `jobs` above 1 (or kJobsAsTheRunFinds, once the run starts them),
/// and a file system that answers from any thread,
/// `jobs - 1` worker threads read and tokenize pages ahead of the run
/// (PageLookAhead); the run gives the same verdicts, reports and result
/// in the same order as with one.
WebRunResult RunWebCheck(const WebCheckOptions& options, FileSystem& files, WebRunHost& host,
                         unsigned jobs = 1);

/// Workers that read fewer than half of the pages of a stretch of this
/// many pages before the run came to them stop (1024; for tests).
void SetPagesToJudgeWorkersByForTesting(std::size_t pages);

/// Counts `verdict` in `tally`, sets its `listed` and writes its result
/// line (composed in `line`) as `options` ask, and hands it to the host's
/// OnVerdict: what the run does with the verdict of each of its links. For
/// verdicts that come after the run, those of the external links that a
/// host took over.
void ReportWebVerdict(const WebCheckOptions& options, LinkVerdict verdict, CheckTally& tally,
                      WebRunHost& host, std::string& line);

/// The statistics of a web run, in the words of the old run's (code page
/// 1250), without its count of '@', which web mode never gives.
std::string WebStatisticsText(const CheckTally& tally);

}  // namespace zarvinek::web
