#include "engine/document_scan.h"

#include "engine/html_scanner.h"
#include "engine/text_format.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// Hands every link that the scanner finds to CheckLink, the check of a run.
class CheckLinkSink final : public LinkSink {
 public:
  explicit CheckLinkSink(RunContext& run) : run_(run) {}
  void OnLink(std::string_view link, LinkContext context, LineNumber line) override {
    CheckLink(link, context, line, run_);
  }

 private:
  RunContext& run_;
};

}  // namespace

int ScanDocument(RunContext& run) {
  static constexpr auto kCannotOpen = "Nelze otevřít vstupní HTML soubor '%s'."_cp1250;
  const std::string& path = run.list.current->path;
  while (!run.reader.Open(run.files, path)) {
    FormatText(run.text, kCannotOpen.view(), {path});
    if (!run.host.AskRetryCancel(run.text))
      return 2;
  }
  HtmlScanner scanner;
  CheckLinkSink sink(run);
  for (auto chunk = run.reader.NextChunk(); !chunk.empty(); chunk = run.reader.NextChunk()) {
    scanner.Feed(chunk, sink);
  }
  run.reader.Close();
  return 0;
}

}  // namespace zarvinek
