#include "cli/machine_report.h"

#include "cli/json_text.h"
#include "cli/version.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

constexpr std::string_view kBrokenLinkRule = "broken-link";
constexpr std::string_view kOrphanFileRule = "orphan-file";
constexpr std::string_view kUnopenedDocumentRule = "unopened-document";
constexpr std::string_view kFoundLinkRule = "found-link";

void WriteStatistics(JsonWriter& json, const CheckTally& tally,
                     const std::vector<std::string>* orphans, ReportMode mode) {
  json.BeginObject();
  if (mode == ReportMode::kWeb)
    json.Key("mode").String("web");
  json.Key("documentsProcessed")
      .Number(tally.documentsProcessed)
      .Key("linksFound")
      .Number(tally.LinksFound())
      .Key("deepestDepth")
      .Number(tally.deepestDepth)
      .Key("okCount")
      .Number(tally.okCount)
      .Key("brokenCount")
      .Number(tally.brokenCount)
      .Key("sameDocumentCount")
      .Number(tally.sameDocumentCount)
      .Key("uncheckedCount")
      .Number(tally.uncheckedCount)
      .Key("alreadyCheckedCount")
      .Number(tally.alreadyCheckedCount);
  if (orphans != nullptr)
    json.Key("orphanFiles").Number(static_cast<std::int64_t>(orphans->size()));
  json.EndObject();
}

class JsonLinesReport final : public MachineReport {
 public:
  JsonLinesReport(std::ostream& out, ReportMode mode) : out_(out), mode_(mode) {}

  void AddProcessedDocument(std::string_view path) override {
    JsonWriter json;
    json.BeginObject().Key("processed").String(path).EndObject();
    WriteLine(json);
  }

  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    JsonWriter json;
    char marker = static_cast<char>(verdict.marker);
    json.BeginObject()
        .Key("marker")
        .String(std::string_view(&marker, 1))
        .Key("document")
        .String(verdict.document)
        .Key("line")
        .Number(verdict.line)
        .Key("link")
        .String(verdict.link)
        .Key("depth")
        .Number(verdict.depth);
    if (verdict.marker != VerdictMarker::kSameDocument &&
        (verdict.marker != VerdictMarker::kUnchecked || !verdict.target.empty())) {
      json.Key("target").String(verdict.target);
    }
    if (!verdict.reason.empty())
      json.Key("reason").String(verdict.reason);
    if (hint)
      json.Key("hint").String(*hint);
    json.EndObject();
    WriteLine(json);
  }

  void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                    std::string_view attribute, std::string_view value, std::string_view kind,
                    std::string_view decoded) override {
    JsonWriter json;
    json.BeginObject()
        .Key("document")
        .String(document)
        .Key("line")
        .Number(line)
        .Key("element")
        .String(element)
        .Key("attribute")
        .String(attribute)
        .Key("value")
        .String(value)
        .Key("kind")
        .String(kind)
        .Key("decoded")
        .String(decoded)
        .EndObject();
    WriteLine(json);
  }

  void AddMessage(std::string_view) override {}  // standard error has it

  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    JsonWriter json;
    json.BeginObject().Key("error").String(DisplayToUtf8(text)).Key("document").String(path);
    json.EndObject();
    WriteLine(json);
  }

  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) override {
    if (orphans != nullptr) {
      for (const std::string& path : *orphans) {
        JsonWriter json;
        json.BeginObject().Key("orphan").String(path).EndObject();
        WriteLine(json);
      }
    }
    JsonWriter json;
    json.BeginObject().Key("statistics");
    WriteStatistics(json, tally, orphans, mode_);
    json.EndObject();
    WriteLine(json);
  }

 private:
  void WriteLine(const JsonWriter& json) { out_ << json.text() << '\n'; }

  std::ostream& out_;
  ReportMode mode_;
};

// What a SARIF result needs of a broken link, kept until the log is written.
struct BrokenLink {
  std::string document;
  std::int64_t line;
  std::string link;
  std::string target;
  Depth depth;
  std::optional<std::string> hint;
  std::string reason;  // web mode
};

struct FoundLink {
  std::string document;
  std::int64_t line;
  std::string element;
  std::string attribute;
  std::string value;
  std::string kind;
  std::string decoded;
};

struct UnopenedDocument {
  std::string path;
  std::string message;  // code page 1250
};

class SarifReport final : public MachineReport {
 public:
  SarifReport(std::ostream& out, std::string workingDirectory, bool withOrphans, ReportMode mode)
      : out_(out),
        workingDirectory_(std::move(workingDirectory)),
        withOrphans_(withOrphans),
        mode_(mode) {}

  void AddProcessedDocument(std::string_view) override {}

  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    if (verdict.marker != VerdictMarker::kBroken)
      return;
    broken_.push_back({std::string(verdict.document), verdict.line, std::string(verdict.link),
                       std::string(verdict.target), verdict.depth, hint,
                       std::string(verdict.reason)});
  }

  void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                    std::string_view attribute, std::string_view value, std::string_view kind,
                    std::string_view decoded) override {
    found_.push_back({std::string(document), line, std::string(element), std::string(attribute),
                      std::string(value), std::string(kind), std::string(decoded)});
  }

  void AddMessage(std::string_view text) override { messages_.emplace_back(text); }

  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    unopened_.push_back({std::string(path), std::string(text)});
  }

  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) override {
    JsonWriter json(true);
    json.BeginObject()
        .Key("$schema")
        .String("https://json.schemastore.org/sarif-2.1.0.json")
        .Key("version")
        .String("2.1.0")
        .Key("runs")
        .BeginArray()
        .BeginObject();
    WriteTool(json);
    if (!workingDirectory_.empty()) {
      json.Key("originalUriBaseIds")
          .BeginObject()
          .Key("SRCROOT")
          .BeginObject()
          .Key("uri")
          .String(PathToUri(workingDirectory_ + "/"))
          .EndObject()
          .EndObject();
    }
    WriteInvocation(json);
    json.Key("results").BeginArray();
    for (const BrokenLink& link : broken_)
      WriteBrokenLink(json, link);
    for (const UnopenedDocument& document : unopened_)
      WriteUnopenedDocument(json, document);
    if (orphans != nullptr) {
      for (const std::string& path : *orphans)
        WriteOrphan(json, path);
    }
    for (const FoundLink& link : found_)
      WriteFoundLink(json, link);
    json.EndArray();
    json.Key("properties").BeginObject();
    if (mode_ == ReportMode::kWeb)
      json.Key("mode").String("web");
    json.Key("statistics");
    WriteStatistics(json, tally, orphans, mode_);
    json.EndObject();
    json.EndObject().EndArray().EndObject();
    out_ << json.text() << '\n';
  }

 private:
  static void WriteRule(JsonWriter& json, std::string_view id, std::string_view name,
                        std::string_view description, std::string_view level) {
    json.BeginObject()
        .Key("id")
        .String(id)
        .Key("name")
        .String(name)
        .Key("shortDescription")
        .BeginObject()
        .Key("text")
        .String(description)
        .EndObject()
        .Key("defaultConfiguration")
        .BeginObject()
        .Key("level")
        .String(level)
        .EndObject()
        .EndObject();
  }

  void WriteTool(JsonWriter& json) const {
    json.Key("tool")
        .BeginObject()
        .Key("driver")
        .BeginObject()
        .Key("name")
        .String("zarvinek-check")
        .Key("version")
        .String(ZARVINEK_VERSION)
        .Key("rules")
        .BeginArray();
    WriteRule(json, kBrokenLinkRule, "BrokenLink",
              "A link in a local HTML document whose target cannot be opened.", "error");
    if (withOrphans_) {
      WriteRule(json, kOrphanFileRule, "OrphanFile",
                "A file of the site that no document checked leads to.", "warning");
    }
    WriteRule(json, kUnopenedDocumentRule, "UnopenedDocument",
              "A document to check that cannot be opened: it is missing, a directory or not "
              "readable.",
              "error");
    if (!found_.empty()) {
      WriteRule(json, kFoundLinkRule, "FoundLink",
                "A link found in a document (listed by --dump, not checked).", "note");
    }
    json.EndArray().EndObject().EndObject();
  }

  void WriteFoundLink(JsonWriter& json, const FoundLink& link) const {
    std::string text = "<" + DisplayToUtf8(link.element) + " " + DisplayToUtf8(link.attribute) +
                       "> '" + DisplayToUtf8(link.value) + "' (" + link.kind + ")";
    json.BeginObject()
        .Key("ruleId")
        .String(kFoundLinkRule)
        .Key("ruleIndex")
        .Number(withOrphans_ ? 3 : 2)
        .Key("level")
        .String("note")
        .Key("message")
        .BeginObject()
        .Key("text")
        .String(text)
        .EndObject();
    WriteLocation(json, link.document, link.line);
    json.Key("properties")
        .BeginObject()
        .Key("element")
        .String(link.element)
        .Key("attribute")
        .String(link.attribute)
        .Key("value")
        .String(link.value)
        .Key("kind")
        .String(link.kind)
        .Key("decoded")
        .String(link.decoded)
        .EndObject()
        .EndObject();
  }

  // Whether the run went as asked: every document opened. The messages
  // that went to standard error are kept as notifications.
  void WriteInvocation(JsonWriter& json) const {
    json.Key("invocations")
        .BeginArray()
        .BeginObject()
        .Key("executionSuccessful")
        .Bool(messages_.empty());
    if (!messages_.empty()) {
      json.Key("toolExecutionNotifications").BeginArray();
      for (const std::string& text : messages_) {
        json.BeginObject()
            .Key("level")
            .String("error")
            .Key("message")
            .BeginObject()
            .Key("text")
            .String(DisplayToUtf8(text))
            .EndObject()
            .EndObject();
      }
      json.EndArray();
    }
    json.EndObject().EndArray();
  }

  // A relative path is a reference relative to the working directory,
  // named SRCROOT; an absolute one is a file URI.
  void WriteLocation(JsonWriter& json, std::string_view path, std::int64_t line) const {
    json.Key("locations")
        .BeginArray()
        .BeginObject()
        .Key("physicalLocation")
        .BeginObject()
        .Key("artifactLocation")
        .BeginObject()
        .Key("uri")
        .String(PathToUri(path));
    if (!path.empty() && path.front() != '/' && !workingDirectory_.empty())
      json.Key("uriBaseId").String("SRCROOT");
    json.EndObject();
    if (line > 0)
      json.Key("region").BeginObject().Key("startLine").Number(line).EndObject();
    json.EndObject().EndObject().EndArray();
  }

  void WriteBrokenLink(JsonWriter& json, const BrokenLink& link) const {
    // The message is for people: bytes as the screen shows them.
    std::string text = "The link '" + DisplayToUtf8(link.link) + "' leads to '" +
                       DisplayToUtf8(link.target) + "', which cannot be opened.";
    if (!link.reason.empty()) {
      text = "The link '" + DisplayToUtf8(link.link) + "' is broken (" + link.reason + ")";
      if (!link.target.empty())
        text += ": '" + DisplayToUtf8(link.target) + "'";
      text += ".";
    }
    if (link.hint)
      text +=
          " A file whose name differs only in case exists: '" + DisplayToUtf8(*link.hint) + "'.";
    json.BeginObject()
        .Key("ruleId")
        .String(kBrokenLinkRule)
        .Key("ruleIndex")
        .Number(0)
        .Key("level")
        .String("error")
        .Key("message")
        .BeginObject()
        .Key("text")
        .String(text)
        .EndObject();
    WriteLocation(json, link.document, link.line);
    // The exact bytes, for tools.
    json.Key("properties")
        .BeginObject()
        .Key("link")
        .String(link.link)
        .Key("target")
        .String(link.target)
        .Key("depth")
        .Number(link.depth);
    if (link.hint)
      json.Key("hint").String(*link.hint);
    if (!link.reason.empty())
      json.Key("reason").String(link.reason);
    json.EndObject().EndObject();
  }

  void WriteUnopenedDocument(JsonWriter& json, const UnopenedDocument& document) const {
    json.BeginObject()
        .Key("ruleId")
        .String(kUnopenedDocumentRule)
        .Key("ruleIndex")
        .Number(withOrphans_ ? 2 : 1)
        .Key("level")
        .String("error")
        .Key("message")
        .BeginObject()
        .Key("text")
        .String(DisplayToUtf8(document.message))
        .EndObject();
    WriteLocation(json, document.path, 0);
    json.EndObject();
  }

  void WriteOrphan(JsonWriter& json, const std::string& path) const {
    json.BeginObject()
        .Key("ruleId")
        .String(kOrphanFileRule)
        .Key("ruleIndex")
        .Number(1)
        .Key("level")
        .String("warning")
        .Key("message")
        .BeginObject()
        .Key("text")
        .String("No document of the run leads to '" + DisplayToUtf8(path) + "'.")
        .EndObject();
    WriteLocation(json, path, 0);
    json.EndObject();
  }

  std::ostream& out_;
  std::string workingDirectory_;
  bool withOrphans_;
  ReportMode mode_;
  std::vector<BrokenLink> broken_;
  std::vector<UnopenedDocument> unopened_;
  std::vector<FoundLink> found_;
  std::vector<std::string> messages_;
};

}  // namespace

std::unique_ptr<MachineReport> MakeJsonLinesReport(std::ostream& out, ReportMode mode) {
  return std::make_unique<JsonLinesReport>(out, mode);
}

std::unique_ptr<MachineReport> MakeSarifReport(std::ostream& out, std::string workingDirectory,
                                               bool withOrphans, ReportMode mode) {
  return std::make_unique<SarifReport>(out, std::move(workingDirectory), withOrphans, mode);
}

}  // namespace zarvinek
