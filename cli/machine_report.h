// The machine-readable reports of zarvinek-check: JSON Lines and SARIF.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_host.h"
#include "engine/check_options.h"

namespace zarvinek {

/// Which rules the run followed: the old program's, or web mode's (whose
/// reports also carry a verdict's reason and the mode itself).
enum class ReportMode { kOld, kWeb };

/// Receives what a run reports, in run order, and writes it to the stream
/// it was made with as it comes; what only the end of the run knows (the
/// orphan files, the statistics) follows in `Finish`. Texts are bytes, as
/// the run holds them.
class MachineReport {
 public:
  virtual ~MachineReport() = default;

  /// A document the run checked (with --list-files).
  virtual void AddProcessedDocument(std::string_view path) = 0;
  /// A document that the run is about to read, whatever is listed.
  virtual void AddCheckedDocument(std::string_view) {}
  /// A verdict that the display flags list; `hint` is the existing file
  /// whose name differs from a missing target only in case.
  virtual void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) = 0;
  /// A message of the run that went to standard error (a document that
  /// cannot be opened), in code page 1250.
  virtual void AddMessage(std::string_view text) = 0;
  /// A remark of the run that went to standard error but tells of nothing
  /// that failed (the count of links from '/' that were not checked).
  virtual void AddNote(std::string_view text) = 0;
  /// A document of the run that cannot be opened, with the message that
  /// says so (code page 1250); `AddMessage` gets the message as well.
  virtual void AddUnopenedDocument(std::string_view path, std::string_view text) = 0;
  /// Web mode's --dump: a link found, with what it resolves to (`kind` in
  /// words: "local", "external", ...).
  virtual void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                            std::string_view attribute, std::string_view value,
                            std::string_view kind, std::string_view decoded) = 0;
  /// Ends the report: the orphan files (when `orphans` is given) and the
  /// statistics.
  virtual void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) = 0;
};

/// One JSON object a line: for each listed verdict {"marker", "document",
/// "line", "link", "depth", and for a resolved link "target" and maybe
/// "hint"}; {"processed": PATH} for each document checked with
/// --list-files; {"error": MESSAGE, "document": PATH} for each document
/// that cannot be opened; {"orphan": PATH} for each orphan file; last,
/// {"statistics": {every counter}}. In web mode a verdict also has its
/// "reason" (for '!', and for ':' what it is), an external ':' its URL as
/// "target", a found link of --dump is {"document", "line", "element",
/// "attribute", "value", "kind", "decoded"}, and the statistics have
/// "mode": "web".
std::unique_ptr<MachineReport> MakeJsonLinesReport(std::ostream& out,
                                                   ReportMode mode = ReportMode::kOld);

/// One SARIF 2.1.0 log with one run: a result per broken link (rule
/// "broken-link"), per document that cannot be opened (rule
/// "unopened-document") and per orphan file (rule "orphan-file", present
/// only when orphans were asked for), at most 25,000 of them (GitHub's
/// limit for a run), the others counted in a notification. Each rule has
/// the descriptions and help that GitHub's code scanning shows.
/// `workingDirectory` is the base of the relative paths (empty: unknown).
/// In web mode a broken link's result carries its "reason" among its
/// properties, the run has the property "mode": "web", and each link found
/// by --dump is a result of rule "found-link" at level "note". A link whose
/// fragment names nothing in its page (reason "fragment") is a result of
/// rule "broken-fragment", at level "warning", or "error" with
/// `fragmentsAreErrors`.
std::unique_ptr<MachineReport> MakeSarifReport(std::ostream& out, std::string workingDirectory,
                                               bool withOrphans, ReportMode mode = ReportMode::kOld,
                                               bool fragmentsAreErrors = false);

}  // namespace zarvinek
