// What a check run needs of its surroundings, and nothing more: the events
// of a run of either mode (result lines, verdicts), and for default mode the
// state of the option boxes, the depth text and the three kinds of message
// box. The window implements it on its controls, the command line on the
// terminal, tests in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/check_options.h"
#include "engine/option_boxes.h"
#include "engine/reason.h"

namespace zarvinek {

/// The verdict of a link, shown by its marker; in this order of precedence.
enum class VerdictMarker : char {
  kSameDocument = '#',
  kUnchecked = ':',
  kAlreadyChecked = '@',
  kBroken = '!',
  kOk = '*',
};

/// Web mode with --external: what the server of an http or https link
/// said. The view holds only for the call.
struct ExternalAnswer {
  /// The status of the last answer; 0 when none came.
  int status = 0;
  /// Where the redirects ended (or broke off).
  std::string_view finalUrl;
  /// From the cache of an earlier run.
  bool cached = false;
};

/// One verdict as the run reports it. The views hold only for the call.
struct LinkVerdict {
  VerdictMarker marker;
  /// The display flags list it: its result line has just been added.
  bool listed;
  /// The referring document's path, as the list holds it, and its depth.
  std::string_view document;
  Depth depth;
  std::int64_t line;
  /// The link text as the document holds it.
  std::string_view link;
  /// The resolved target path, for '@', '*' and '!'; empty for '#' and ':'.
  std::string_view target;
  /// Web mode only: why a '!' is broken or what a ':' is; kNone in the old
  /// run.
  Reason reason = Reason::kNone;
  /// What the reason names besides: the pattern that excluded a link, the
  /// id nearest to a fragment that names none (empty when none is near),
  /// or for an external URL the text of its check ("HTTP 404 Not Found",
  /// "connection refused"), which the reports give instead of the word.
  std::string_view reasonDetail = {};
  /// Web mode with --external, for a link that was asked over the network;
  /// null for every other.
  const ExternalAnswer* external = nullptr;
  /// The columns of the link's value as written on `line`, the first
  /// character's and the one after the last, 1-based in UTF-16 code units;
  /// 0 where not known (a run not asked for them; in web mode a value that
  /// goes on past its line for `endColumn`, in default mode, whose line is
  /// the one on which the value ended, for both).
  std::uint32_t column = 0;
  std::uint32_t endColumn = 0;
};

/// What a run of either mode tells its host as it goes: each result line
/// and each verdict. Calls come from the run's thread.
class RunEvents {
 public:
  virtual ~RunEvents() = default;
  /// Appends one line to the result list; every line is kept.
  virtual void AddResultLine(std::string_view line) = 0;
  /// A link got its verdict (already counted), listed or not; `verdict.reason`
  /// says, in web mode, why a '!' is broken and what a ':' is. The default
  /// does nothing, so a host that does not listen costs one empty call per
  /// link.
  virtual void OnVerdict(const LinkVerdict& /*verdict*/, const CheckTally& /*tally*/) {}
};

/// What a default-mode run (the window's, and zarvinek-check's without
/// --web) needs of its surroundings besides: the window's boxes and depth
/// field, its message boxes, and the documents as it starts them. Every
/// text that crosses this seam is code page 1250 bytes (documents' paths
/// and links as the file system and the documents hold them). Calls come
/// from the run's one thread; the host must outlive the run.
class CheckHost : public RunEvents {
 public:
  /// True when option box `id` (100 to 111) is checked.
  virtual bool IsBoxChecked(int id) = 0;
  /// The text of the depth field, at most 1022 bytes.
  virtual std::string DepthText() = 0;
  /// An information box with an OK button.
  virtual void ShowInformation(std::string_view text) = 0;
  /// A Yes/No question; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  /// A Retry/Cancel box without icon; true for Retry.
  virtual bool AskRetryCancel(std::string_view text) = 0;

  /// The statistics at the end of a run: an information box, unless the
  /// host shows them elsewhere (the command line prints them after the
  /// result lines).
  virtual void ShowStatistics(std::string_view text) { ShowInformation(text); }

  /// Optional reports, for hosts that show more than the result lines (a
  /// progress line, a machine-readable report). Each is called with the
  /// run's counters as they stand; the defaults do nothing, so a host that
  /// does not listen costs one empty call per link.
  ///
  /// A document is about to be scanned (already counted as processed).
  virtual void OnDocumentStarted(std::string_view /*path*/, const CheckTally& /*tally*/) {}

  /// True when the verdicts should carry their links' columns; read once,
  /// at the start of a run.
  virtual bool WantsLinkColumns() { return false; }
};

}  // namespace zarvinek
