#include "engine/document_scan.h"

#include "engine/document_read_ahead.h"
#include "engine/html_scanner.h"
#include "engine/text_format.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// While the walk reads a document itself the readers ahead know nothing of
// what it finds: they are given the first new document to scan at once
// (the walk goes there next), to read it while the walk goes on with this
// one, and to go on from it.
void RequestFirstNewDocument(RunContext& run) {
  DocumentEntry& added = *run.list.insertionPoint;
  if (!added.toBeScanned)
    return;
  run.readingItself = false;
  added.requestedAhead = true;
  run.documentsAhead.assign(1, {added.path, added.depth});
  run.readAhead->Request(run.documentsAhead);
}

// Hands every link that the scanner finds to CheckLink, the check of a run.
class CheckLinkSink final : public LinkSink {
 public:
  explicit CheckLinkSink(RunContext& run) : run_(run) {}
  void OnLink(std::string_view link, LinkContext context, LineNumber line,
              LinkColumns columns) override {
    run_.linkColumns = columns;
    if (!run_.readingItself)
      return CheckLink(link, context, line, run_);
    // A new entry is linked in at the insertion point.
    const std::size_t entries = run_.list.size();
    CheckLink(link, context, line, run_);
    if (run_.list.size() != entries)
      RequestFirstNewDocument(run_);
  }

 private:
  RunContext& run_;
};

// Names to the workers the next documents that the walk is sure to scan
// after the current one, unless named before. A few times as many entries
// as workers are looked at, so that naming costs little per document.
void RequestDocumentsAhead(RunContext& run) {
  const std::size_t workers = run.readAhead->workers();
  std::vector<std::pair<std::string_view, Depth>>& ahead = run.documentsAhead;
  ahead.clear();
  std::size_t looked = 0;
  for (DocumentEntry* entry = run.list.current->next; entry != nullptr && looked < 4 * workers;
       entry = entry->next, ++looked) {
    if (entry->toBeScanned && !entry->requestedAhead) {
      entry->requestedAhead = true;
      ahead.emplace_back(entry->path, entry->depth);
      if (ahead.size() == workers)
        break;
    }
  }
  if (!ahead.empty())
    run.readAhead->Request(ahead);
}

// Gives the links of a document that a worker scanned their verdicts, in
// the order in which the scanner found them.
void CheckPreparedLinks(const PreparedDocument& prepared, RunContext& run) {
  const DocumentEntry& referring = *run.list.current;
  for (const PreparedDocument::Link& record : prepared.links) {
    const std::string_view link = prepared.LinkOf(record);
    run.linkColumns = record.columns;
    switch (record.kind) {
      case LinkClass::kSameDocument:
        ReportLink(VerdictMarker::kSameDocument, run, referring.path, record.line, link,
                   referring.depth);
        break;
      case LinkClass::kUnchecked:
        ReportLink(VerdictMarker::kUnchecked, run, referring.path, record.line, link,
                   referring.depth);
        break;
      case LinkClass::kIgnored:  // never recorded
        break;
      case LinkClass::kTarget:
        CheckLinkTarget(link, record.context, record.line, prepared.TargetOf(record), run);
        break;
    }
  }
}

}  // namespace

int ScanDocument(RunContext& run) {
  static constexpr auto kCannotOpen = "Nelze otevřít vstupní HTML soubor '%s'."_cp1250;
  const std::string& path = run.list.current->path;
  RequestDocumentsAhead(run);
  if (std::unique_ptr<PreparedDocument> prepared = run.readAhead->Take(path)) {
    CheckPreparedLinks(*prepared, run);
    return 0;
  }
  while (!run.reader.Open(run.directories, path)) {
    FormatText(run.text, kCannotOpen.view(), {path});
    if (!run.host.AskRetryCancel(run.text))
      return 2;
  }
  HtmlScanner scanner;
  if (run.options.linkColumns)
    scanner.CountColumns();
  CheckLinkSink sink(run);
  run.readingItself = run.readAhead->workers() > 0;
  for (auto chunk = run.reader.NextChunk(); !chunk.empty(); chunk = run.reader.NextChunk()) {
    scanner.Feed(chunk, sink);
  }
  run.readingItself = false;
  run.reader.Close();
  return 0;
}

}  // namespace zarvinek
