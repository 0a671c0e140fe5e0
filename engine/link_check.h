// The verdict of each link, its count and its result line.
//
//   #  the link points into the same document      (counted in sameDocumentCount)
//   :  the link holds a colon; it is not tested    (uncheckedCount)
//   @  the target was already met in this run      (alreadyCheckedCount)
//   !  the target cannot be opened                 (brokenCount, always listed)
//   *  the target can be opened                    (okCount)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_host.h"
#include "engine/check_options.h"
#include "engine/directory_cache.h"
#include "engine/document_list.h"
#include "engine/document_read_ahead.h"
#include "engine/html_scanner.h"
#include "platform/file_system.h"
#include "platform/text_reader.h"

namespace zarvinek {

/// What the checking of every link of one run works with: the run's list,
/// options, tally, host and file system, and scratch space that every link and document
/// of the run reuses, so that checking allocates nothing once it has grown.
/// Made by the run and dropped when it returns; the references must outlive
/// it.
struct RunContext {
  RunContext(DocumentList& list, const CheckOptions& options, CheckTally& tally, CheckHost& host,
             FileSystem& files)
      : list(list), options(options), tally(tally), host(host), files(files), directories(files) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  DocumentList& list;
  const CheckOptions& options;
  CheckTally& tally;
  CheckHost& host;
  FileSystem& files;

  DirectoryCache directories;  // the run's directory queries, in front of `files`
  std::string targetPath;      // the resolved target of the link being checked
  std::string text;            // the result line or message being composed
  TextReader reader;           // the document being scanned
  NoReadAhead noReadAhead;
  DocumentReadAhead* readAhead = &noReadAhead;  // the documents read ahead of the walk
  bool readingItself = false;  // the walk reads the current document itself while others could
                               // read ahead, and has found no new document in it yet
  std::vector<std::pair<std::string_view, Depth>> documentsAhead;  // named to them
  LinkColumns linkColumns;  // of the link being checked, for its verdict
};

/// How a link is checked, by its value alone: '#' for a link that begins
/// with '#', ':' for one that holds a colon, nothing at all for one that
/// begins with '/' unless `checkRootLinks`, otherwise by its target.
LinkClass ClassifyLink(std::string_view link, bool checkRootLinks);

/// Links of the tags A, FRAME and AREA lead to documents that a run may go
/// on to check.
bool IsFollowable(LinkContext context);

/// Gives `link`, found on `line` of the document `run.list.current` inside a
/// tag whose `context` is 15 to 21, its verdict, in this order of
/// precedence: '#' for a link that begins with '#'; ':' for a link that
/// holds a colon; nothing at all for a link that begins with '/' unless
/// `checkRootLinks`; '@' when the resolved target is already in the list;
/// otherwise '*' or '!' by the open test, after which the target is entered
/// into the list, to be scanned only when `followLinks` is set, the tag is
/// A, FRAME or AREA and the target opened. An '@' link that would be
/// followed so promotes an entry recorded without being scanned, when its
/// new depth is within the limit and its own path opens (`PromoteDocument`).
/// REQUIRES: `run.list.current` is an entry.
void CheckLink(std::string_view link, LinkContext context, LineNumber line, RunContext& run);

/// The part of `CheckLink` from the lookup of the resolved `target` on: the
/// '@', '*' or '!' verdict, the entry and the promotion.
/// REQUIRES: `link` is of `LinkClass::kTarget`; `target` does not view into
/// `run.text`.
void CheckLinkTarget(std::string_view link, LinkContext context, LineNumber line,
                     std::string_view target, RunContext& run);

/// Counts `marker` in the tally and then, when the options list it ('!'
/// always), adds the line "DEPTH" "MARKER PATH (LINE): LINK" to the result
/// list, the depth only with `showDepth`. `path` and `depth` are those of the
/// referring document. Nothing is cut, however long the line. Last, the
/// verdict goes to `run.host.OnVerdict`, with `target` (the resolved target,
/// empty for '#' and ':').
void ReportLink(VerdictMarker marker, RunContext& run, std::string_view path, LineNumber line,
                std::string_view link, Depth depth, std::string_view target = {});

/// Replaces `out` with the result line "DEPTH" "MARKER PATH (LINE): LINK",
/// the depth only when `withDepth`: the formats "%d%c %s (%d): %s" and
/// "%c %s (%d): %s".
void ComposeResultLine(std::string& out, bool withDepth, Depth depth, VerdictMarker marker,
                       std::string_view path, LineNumber line, std::string_view link);

}  // namespace zarvinek
