/*
 * Turns the events of a check into two machine-readable reports behind one interface: JSON Lines,
 * with a record per event, and a single SARIF log. The JSON Lines class builds each record in a
 * fresh writer and keeps only counters and sets for its closing summary. The SARIF class keeps one
 * writer for the whole log and empties its text after each result, so its nesting state carries
 * over between calls. In both, Finish comes last: it adds the orphans and the statistics, and for
 * SARIF it closes what Begin opened.
 */
#include "cli/machine_report.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "cli/json_text.h"
#include "cli/verdict_reason.h"
#include "cli/version.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// What the server of an external link said: its last status (none when no
// answer came), where its redirects ended, and whether the answer came
// from the cache of an earlier run.
void WriteExternalAnswer(JsonWriter& json, const ExternalAnswer& answer) {
  // The fields go into whatever object the caller has open: the record itself in JSON Lines, the
  // result's properties in SARIF. Status 0 leaves the key out rather than writing a zero.
  if (answer.status != 0)
    json.Key("status").Number(answer.status);
  json.Key("finalUrl").String(answer.finalUrl).Key("cached").Bool(answer.cached);
}

// A link that --dump found, past its document and line: the same fields in
// both reports.
void WriteFoundLinkFields(JsonWriter& json, std::string_view element, std::string_view attribute,
                          std::string_view value, std::string_view kind, std::string_view decoded) {
  json.Key("element")
      .String(element)
      .Key("attribute")
      .String(attribute)
      .Key("value")
      .String(value)
      .Key("kind")
      .String(kind)
      .Key("decoded")
      .String(decoded);
}

// In the SARIF log an id names the rule, ties results to it and, except for found links, is the
// first part hashed into the fingerprint. Renaming one therefore changes the fingerprints of its
// results.
constexpr std::string_view kBrokenLinkRule = "broken-link";
constexpr std::string_view kOrphanFileRule = "orphan-file";
constexpr std::string_view kUnopenedDocumentRule = "unopened-document";
constexpr std::string_view kFoundLinkRule = "found-link";
constexpr std::string_view kBrokenFragmentRule = "broken-fragment";

// The columns of a link's value, where known: 1-based, in UTF-16
// code units, as editors and GitHub count them; the end is the column just
// after the value.
void WriteColumns(JsonWriter& json, const LinkVerdict& verdict) {
  // Column 0 means that none was counted; the end is then left out too, since it says nothing
  // without a start. A value of six characters that starts at column 10 has end column 16.
  if (verdict.column == 0)
    return;
  json.Key("column").Number(verdict.column);
  if (verdict.endColumn > 0)
    json.Key("endColumn").Number(verdict.endColumn);
}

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
  // A null list leaves the key out, while an empty one writes 0, so a reader can tell no list from
  // no orphans.
  if (orphans != nullptr)
    json.Key("orphanFiles").Number(static_cast<std::int64_t>(orphans->size()));
  json.EndObject();
}

// The version of the records of the JSON Lines report, on its first
// record: a new version adds fields and types, and changes none.
constexpr std::int64_t kJsonLinesSchema = 1;

// Each record is complete in itself, so the lines can be read one by one in the order of events.
// What outlives a record is the schema flag and the tallies of broken links that Finish sums up.
class JsonLinesReport final : public MachineReport {
 public:
  JsonLinesReport(std::ostream& out, ReportMode mode) : out_(out), mode_(mode) {}

  void AddProcessedDocument(std::string_view path) override {
    JsonWriter json;
    Begin(json, "processed").Key("processed").String(path).EndObject();
    WriteLine(json);
  }

  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    JsonWriter json;
    char marker = static_cast<char>(verdict.marker);
    if (verdict.marker == VerdictMarker::kBroken)
      CountBroken(verdict);
    Begin(json, "verdict")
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
    // Web mode has no target for a link that cannot name a file, and has
    // the URL of an external one.
    bool hasTarget = mode_ == ReportMode::kWeb ? !verdict.target.empty()
                                               : verdict.marker != VerdictMarker::kSameDocument &&
                                                     verdict.marker != VerdictMarker::kUnchecked;
    // Outside web mode the marker alone decides, so a broken link has the key even if its target
    // is empty. In web mode the target decides, so a link into the same document has the key when
    // its target is filled.
    if (hasTarget)
      json.Key("target").String(verdict.target);
    if (verdict.reason != Reason::kNone)
      json.Key("reason").String(ReportedReason(verdict));
    if (hint)
      json.Key("hint").String(*hint);
    if (verdict.external != nullptr)
      WriteExternalAnswer(json, *verdict.external);
    WriteColumns(json, verdict);  // last: the fields before them keep their order
    json.EndObject();
    WriteLine(json);
  }

  void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                    std::string_view attribute, std::string_view value, std::string_view kind,
                    std::string_view decoded) override {
    JsonWriter json;
    Begin(json, "link").Key("document").String(document).Key("line").Number(line);
    WriteFoundLinkFields(json, element, attribute, value, kind, decoded);
    json.EndObject();
    WriteLine(json);
  }

  void AddMessage(std::string_view) override {}  // standard error has it
  void AddNote(std::string_view) override {}

  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    JsonWriter json;
    // The text for people is converted to UTF-8 first; the path goes in as bytes, and
    // AppendJsonString keeps those that are not valid UTF-8 as escapes.
    Begin(json, "error").Key("error").String(DisplayToUtf8(text)).Key("document").String(path);
    json.EndObject();
    WriteLine(json);
  }

  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) override {
    // Orphans come first, then the summary, then the statistics as the last record. Two broken
    // links with the same target on a single page give brokenLinks 2, brokenTargets 1 and
    // pagesWithBrokenLinks 1.
    if (orphans != nullptr) {
      for (const std::string& path : *orphans) {
        JsonWriter json;
        Begin(json, "orphan").Key("orphan").String(path).EndObject();
        WriteLine(json);
      }
    }
    JsonWriter summary;
    Begin(summary, "summary")
        .Key("brokenLinks")
        .Number(brokenLinks_)
        .Key("brokenTargets")
        .Number(static_cast<std::int64_t>(brokenTargets_.size()))
        .Key("pagesWithBrokenLinks")
        .Number(static_cast<std::int64_t>(pagesWithBrokenLinks_.size()))
        .EndObject();
    WriteLine(summary);
    JsonWriter json;
    Begin(json, "statistics").Key("statistics");
    WriteStatistics(json, tally, orphans, mode_);
    json.EndObject();
    WriteLine(json);
  }

 private:
  // Opens a record of `type`; the first record also names the schema.
  JsonWriter& Begin(JsonWriter& json, std::string_view type) {
    // The object stays open for the caller's own fields, and the caller must close it. A record
    // begun is expected to be written, because the schema is spent on the first one.
    json.BeginObject();
    if (first_)
      json.Key("schema").Number(kJsonLinesSchema);
    first_ = false;
    return json.Key("type").String(type);
  }

  // A broken target is the page and the fragment that it lacks, the file
  // or URL, or the link that names no file.
  void CountBroken(const LinkVerdict& verdict) {
    ++brokenLinks_;
    std::string target(verdict.target.empty() ? verdict.link : verdict.target);
    // The target alone names only the page, so the fragment is added to it: links a.html#x and
    // a.html#y to the page site/a.html count as site/a.html#x and site/a.html#y, two broken
    // targets, while a second a.html#x adds none.
    if (verdict.reason == Reason::kFragment) {
      std::size_t hash = verdict.link.find('#');
      if (hash != std::string_view::npos)
        target.append(verdict.link.substr(hash));
    }
    brokenTargets_.insert(std::move(target));
    pagesWithBrokenLinks_.insert(std::string(verdict.document));
  }

  // One record is one line: the writer is compact here, and a line break inside a string is
  // escaped, so the only raw one is this.
  void WriteLine(const JsonWriter& json) { out_ << json.text() << '\n'; }

  std::ostream& out_;
  ReportMode mode_;
  bool first_ = true;
  std::int64_t brokenLinks_ = 0;
  std::unordered_set<std::string> brokenTargets_;
  std::unordered_set<std::string> pagesWithBrokenLinks_;
};

// The rules of the SARIF log: what each finds, and how to mend what it
// finds, for a reader of GitHub's code scanning alerts.
struct SarifRule {
  // The fields are views of string literals, which live as long as the program, so a rule can be
  // copied freely, as WriteTool does to change a level.
  std::string_view id;
  std::string_view name;
  std::string_view shortDescription;
  std::string_view fullDescription;
  std::string_view help;
  std::string_view level;
  std::string_view helpMarkdown = {};  // the help as GitHub shows it
};

constexpr SarifRule kBrokenLink = {
    kBrokenLinkRule,
    "BrokenLink",
    "A link in a local HTML document whose target cannot be opened.",
    "A link of an A, FRAME, AREA, IMG, LINK, SCRIPT or FORM tag whose target, taken as a path "
    "relative to the document that holds it, names no file that can be opened for reading: a "
    "missing or misspelled file, a name that differs from the file's only in the case of its "
    "letters, or a directory without its directory file.",
    "Correct the link so that it names an existing file, or add the file that it names. The "
    "result gives the link as the document writes it (properties.link) and the path that it "
    "leads to (properties.target); properties.hint, when present, names an existing file whose "
    "name differs from the target's only in case. Links are taken as written: %20 and character "
    "references are not decoded, and a '#' fragment or '?' query is cut off before the test.",
    "error",
    "**A link whose target cannot be opened.** The link of an A, FRAME, AREA, IMG, LINK, SCRIPT or "
    "FORM tag, taken as a path relative to its document, names no file that can be opened for "
    "reading.\n"
    "\n"
    "To mend it, correct the link so that it names an existing file, or add the file that it "
    "names.\n"
    "\n"
    "| property | what it holds |\n"
    "|---|---|\n"
    "| `link` | the link as the document writes it |\n"
    "| `target` | the path that it leads to |\n"
    "| `hint` | an existing file whose name differs from the target's only in case |\n"
    "\n"
    "Links are taken as written: `%20` and character references are not decoded, and a `#` "
    "fragment or `?` query is cut off before the test."};

// Takes the place of kBrokenLink in web mode, with the same id and name. A log holds just one of
// the two, at index 0, so WriteBrokenLink can use that index in either mode.
constexpr SarifRule kBrokenLinkWeb = {
    kBrokenLinkRule,
    "BrokenLink",
    "A link in a local HTML document whose target cannot be opened.",
    "A link of a page (href, src, srcset, poster, data, action, formaction or a refresh URL) "
    "that, resolved as a browser resolves it against the page or its <base href> and "
    "percent-decoded, names no regular file that can be opened for reading: it is missing "
    "(properties.reason \"missing\", or \"case hint\" when a file differs from it only in the "
    "case of its letters), is no regular file, is a directory without an index file, or holds "
    "a percent-encoded '/' or NUL inside a name (\"decoded separator\").",
    "Correct the link so that it names an existing file, or add the file that it names. The "
    "result gives the link as the page writes it (properties.link, character references "
    "decoded), the path that it leads to (properties.target) and why it is broken "
    "(properties.reason); properties.hint, when present, names an existing file whose name "
    "differs from the target's only in case.",
    "error",
    "**A link that names no file that opens.** Resolved as a browser resolves it against its page "
    "(or the page's `<base href>`) and percent-decoded, the link names no regular file that can be "
    "read.\n"
    "\n"
    "To mend it, correct the link so that it names an existing file, or add the file that it "
    "names.\n"
    "\n"
    "| property | what it holds |\n"
    "|---|---|\n"
    "| `link` | the link as the page writes it, character references decoded |\n"
    "| `target` | the path that it leads to |\n"
    "| `reason` | why it is broken: `missing`, `case hint`, `decoded separator`, ... |\n"
    "| `hint` | an existing file whose name differs from the target's only in case |"};

// Listed in the table in web mode only, so found links belong in a web-mode log; elsewhere their
// index would point past the table.
constexpr SarifRule kFoundLink = {
    kFoundLinkRule,
    "FoundLink",
    "A link found in a document, listed by --dump and not checked.",
    "A link of a page as web mode reads it: the element and attribute that hold it, its value "
    "as written (properties.value) and what it resolves to (properties.kind and "
    "properties.decoded).",
    "Nothing to mend: --dump lists what a check would check.",
    "note",
    "Nothing to mend: `--dump` lists each link that a check would check, with its element and "
    "attribute, its `value` as written and what it resolves to (`kind`, `decoded`)."};

constexpr SarifRule kBrokenFragment = {
    kBrokenFragmentRule,
    "BrokenFragment",
    "A link whose page exists but has no place of the fragment's name.",
    "A link with a fragment ('page.html#name', or '#name' alone for the page itself) whose "
    "target page opens but holds neither an element with that id nor an <a> with that name, "
    "the fragment percent-decoded and compared exactly. The empty fragment and 'top' always "
    "exist. The usual cause is a heading that was renamed or removed.",
    "Correct the fragment so that it names an id of the target page (properties.target), or "
    "give the element it should lead to that id. The level is warning; with "
    "--fragments-are-errors it is error. The exit status counts these links as broken either "
    "way.",
    "warning",
    "**A fragment that names nothing in its page.** The page of `page.html#name` opens, but holds "
    "neither an element with `id=\"name\"` nor an `<a name=\"name\">`; the empty fragment and "
    "`top` always exist. The usual cause is a heading that was renamed or removed.\n"
    "\n"
    "To mend it, correct the fragment so that it names an id of the target page (`target`), or "
    "give the element it should lead to that id.\n"
    "\n"
    "The level is *warning*; with `--fragments-are-errors` it is *error*. The exit status counts "
    "these links as broken either way."};

constexpr SarifRule kOrphanFile = {
    kOrphanFileRule,
    "OrphanFile",
    "A file of the site that no document checked leads to.",
    "A regular file below the directory given to --orphans that the run never met: it is "
    "neither one of the documents checked nor the target of any of their links.",
    "Remove the file if nothing needs it, or link to it from a page of the site. A file that "
    "only pages beyond the run's reach link to (beyond --depth, or without --follow) counts as "
    "never met.",
    "warning",
    "**A file that nothing links to.** No document of the run leads to this file below the "
    "directory of `--orphans`: it is neither a document checked nor the target of one of their "
    "links.\n"
    "\n"
    "Remove it if nothing needs it, or link to it from a page of the site. A file that only pages "
    "beyond the run's reach link to (beyond `--depth`, or without `--follow`) counts as never "
    "met."};

constexpr SarifRule kUnopenedDocument = {
    kUnopenedDocumentRule,
    "UnopenedDocument",
    "A document to check that cannot be opened: it is missing, a directory or not readable.",
    "A document that the run was to check, one of the FILEs given or the directory file, that "
    "cannot be opened for reading as a file: it does not exist, it is a directory, a device or "
    "a pipe, or it may not be read. None of its links were checked.",
    "Give the path of an existing HTML file that may be read. For a directory, give its index "
    "file (as --directory-file names it) instead of the directory itself.",
    "error",
    "**A document that cannot be opened.** One of the FILEs given, or the directory file, does not "
    "exist, is a directory, a device or a pipe, or may not be read; none of its links were "
    "checked.\n"
    "\n"
    "Give the path of an existing HTML file that may be read. For a directory, give its index file "
    "(as `--directory-file` names it) instead of the directory itself."};

// GitHub's code scanning takes at most this many results of a run.
constexpr std::int64_t kMaxSarifResults = 25000;

// Writes the log as the run goes: the head and the tool on the first
// result, each result as it comes, and the rest at the end, so that memory
// does not grow with the number of broken links. The one text kept until
// the end is each message of the run, for the notifications.
class SarifReport final : public MachineReport {
 public:
  // The stream is held by reference and has to outlive the report. The roots are expected without
  // a trailing slash, as MakeSarifReport leaves them, and the writer is the indented kind.
  SarifReport(std::ostream& out, std::string workingDirectory, bool withOrphans, ReportMode mode,
              bool fragmentsAreErrors, std::vector<std::string> roots)
      : out_(out),
        workingDirectory_(std::move(workingDirectory)),
        roots_(std::move(roots)),
        withOrphans_(withOrphans),
        mode_(mode),
        fragmentsAreErrors_(fragmentsAreErrors),
        json_(true) {}

  void AddProcessedDocument(std::string_view) override {}

  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    // The marker is tested before Admit, so that a link which is not broken neither uses up a
    // place under the limit nor counts as left out.
    if (verdict.marker != VerdictMarker::kBroken || !Admit())
      return;
    WriteBrokenLink(verdict, hint);
    Flush();
  }

  // Kept until Finish, because the notifications stand after the results, which may already be
  // going out. A single message of level error makes the run unsuccessful in WriteInvocation;
  // notes do not.
  void AddMessage(std::string_view text) override {
    messages_.push_back({"error", std::string(text)});
  }
  void AddNote(std::string_view text) override { messages_.push_back({"note", std::string(text)}); }

  void AddFoundLink(std::string_view document, std::int64_t line, std::string_view element,
                    std::string_view attribute, std::string_view value, std::string_view kind,
                    std::string_view decoded) override {
    if (!Admit())
      return;
    std::string text = "<";
    text.append(DisplayToUtf8(element)).append(" ").append(DisplayToUtf8(attribute));
    text.append("> '").append(DisplayToUtf8(value)).append("' (").append(kind).append(")");
    // The index follows the order in WriteTool. This result gets no fingerprint, unlike the other
    // kinds.
    json_.BeginObject()
        .Key("ruleId")
        .String(kFoundLinkRule)
        .Key("ruleIndex")
        .Number(withOrphans_ ? 3 : 2)
        .Key("level")
        .String("note");
    WriteText("message", text);
    WriteLocation(document, line);
    json_.Key("properties").BeginObject();
    WriteFoundLinkFields(json_, element, attribute, value, kind, decoded);
    json_.EndObject().EndObject();
    Flush();
  }

  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    if (!Admit())
      return;
    json_.BeginObject()
        .Key("ruleId")
        .String(kUnopenedDocumentRule)
        .Key("ruleIndex")
        .Number(withOrphans_ ? 2 : 1)
        .Key("level")
        .String("error");
    WriteText("message", DisplayToUtf8(text));
    WriteLocation(path, 0);
    WriteFingerprint(kUnopenedDocumentRule, path, {}, {});
    json_.EndObject();
    Flush();
  }

  void Finish(const CheckTally& tally, const std::vector<std::string>* orphans) override {
    // A run without results has written nothing yet, so the head and the open results array have
    // to be made here before they can be closed.
    Begin();
    if (orphans != nullptr) {
      for (const std::string& path : *orphans) {
        if (Admit())
          WriteOrphan(path);
      }
    }
    // Ends the results array. The invocation can only follow now, since it reports the messages
    // and the number of results left out, which is final once the orphans are done.
    json_.EndArray();
    WriteInvocation();
    json_.Key("properties").BeginObject();
    if (mode_ == ReportMode::kWeb)
      json_.Key("mode").String("web");
    json_.Key("statistics");
    WriteStatistics(json_, tally, orphans, mode_);
    json_.EndObject();
    json_.EndObject().EndArray().EndObject();
    Flush();
    out_ << '\n';
  }

 private:
  // Counts a result, and says whether it is written or left out.
  bool Admit() {
    // With 25003 results, the first 25000 get true and the last three false, leaving written_ at
    // 25000 and leftOut_ at 3. True also means that the head is made and the results array is
    // open, so the result can be written at once. A caller must write exactly one result for each
    // true.
    if (written_ == kMaxSarifResults) {
      ++leftOut_;
      return false;
    }
    ++written_;
    Begin();
    return true;
  }

  void Flush() { json_.WriteTo(out_); }

  // The log up to the first result; once.
  void Begin() {
    if (begun_)
      return;
    begun_ = true;
    json_.BeginObject()
        .Key("$schema")
        .String("https://json.schemastore.org/sarif-2.1.0.json")
        .Key("version")
        .String("2.1.0")
        .Key("runs")
        .BeginArray()
        .BeginObject();
    WriteTool();
    // Columns count what JavaScript and GitHub count, whatever SARIF
    // readers take by default.
    json_.Key("columnKind").String("utf16CodeUnits");
    // The added slash makes the last folder part of the base: relative references resolve against
    // /home/u/site/ to files inside site, whereas without the slash that last segment would be
    // replaced. An empty working directory leaves the base out, and WriteLocation then names none.
    if (!workingDirectory_.empty()) {
      json_.Key("originalUriBaseIds")
          .BeginObject()
          .Key("SRCROOT")
          .BeginObject()
          .Key("uri")
          .String(PathToUri(workingDirectory_ + "/"))
          .EndObject()
          .EndObject();
    }
    json_.Key("results").BeginArray();
  }

  void WriteText(std::string_view key, std::string_view text) {
    json_.Key(key).BeginObject().Key("text").String(text).EndObject();
  }

  void WriteRule(const SarifRule& rule) {
    json_.BeginObject().Key("id").String(rule.id).Key("name").String(rule.name);
    WriteText("shortDescription", rule.shortDescription);
    WriteText("fullDescription", rule.fullDescription);
    json_.Key("help").BeginObject().Key("text").String(rule.help);
    if (!rule.helpMarkdown.empty())
      json_.Key("markdown").String(rule.helpMarkdown);
    json_.EndObject();
    json_.Key("defaultConfiguration")
        .BeginObject()
        .Key("level")
        .String(rule.level)
        .EndObject()
        .EndObject();
  }

  // Results refer to rules by number, so adding, dropping or moving one here needs the same change
  // in each ruleIndex. With orphans in web mode the order is broken link 0, orphan 1, unopened
  // document 2, found link 3, fragment 4; without them the last three are 1, 2 and 3.
  void WriteTool() {
    json_.Key("tool")
        .BeginObject()
        .Key("driver")
        .BeginObject()
        .Key("name")
        .String("zarvinek-check")
        .Key("version")
        .String(ZARVINEK_VERSION)
        .Key("rules")
        .BeginArray();
    // The order of the indexes of the results.
    WriteRule(mode_ == ReportMode::kWeb ? kBrokenLinkWeb : kBrokenLink);
    if (withOrphans_)
      WriteRule(kOrphanFile);
    WriteRule(kUnopenedDocument);
    if (mode_ == ReportMode::kWeb) {
      WriteRule(kFoundLink);
      // The rule is a shared constant, so a copy takes the raised level; WriteBrokenLink raises
      // its results to match.
      SarifRule fragment = kBrokenFragment;
      if (fragmentsAreErrors_)
        fragment.level = "error";
      WriteRule(fragment);
    }
    json_.EndArray().EndObject().EndObject();
  }

  // Whether the run went as asked: every document opened, no message but
  // notes. The messages that went to standard error are kept as
  // notifications, and so is the count of results left out.
  void WriteInvocation() {
    // True for an empty list too. Broken links and results left out do not count against it: only
    // messages of level error do.
    bool successful = std::none_of(messages_.begin(), messages_.end(),
                                   [](const Message& message) { return message.level == "error"; });
    json_.Key("invocations").BeginArray().BeginObject().Key("executionSuccessful").Bool(successful);
    if (!workingDirectory_.empty()) {
      json_.Key("workingDirectory")
          .BeginObject()
          .Key("uri")
          .String(PathToUri(workingDirectory_ + "/"))
          .EndObject();
    }
    // Results left out are reason enough for the array, even if the run had no messages.
    if (!messages_.empty() || leftOut_ > 0) {
      json_.Key("toolExecutionNotifications").BeginArray();
      for (const Message& message : messages_) {
        json_.BeginObject().Key("level").String(message.level);
        WriteText("message", DisplayToUtf8(message.text));
        json_.EndObject();
      }
      if (leftOut_ > 0)
        WriteLeftOut();
      json_.EndArray();
    }
    json_.EndObject().EndArray();
  }

  void WriteLeftOut() {
    std::string text = "Only the first " + std::to_string(kMaxSarifResults) +
                       " results are written, since GitHub code scanning reads no more of a "
                       "run; " +
                       std::to_string(leftOut_) +
                       " more were left out. The statistics and the exit status count them all.";
    json_.BeginObject().Key("level").String("warning");
    WriteText("message", text);
    json_.Key("properties")
        .BeginObject()
        .Key("resultsWritten")
        .Number(written_)
        .Key("resultsLeftOut")
        .Number(leftOut_)
        .EndObject()
        .EndObject();
  }

  // A path below the working directory, as the run names it: relative to
  // it, without "./"; any other as it stands.
  std::string_view BelowWorkingDirectory(std::string_view path) const {
    if (!workingDirectory_.empty() && path.starts_with(workingDirectory_) &&
        path.size() > workingDirectory_.size() + 1 && path[workingDirectory_.size()] == '/')
      path.remove_prefix(workingDirectory_.size() + 1);
    // Repeats for ././a.html, and stops at a bare ./ so that something is left.
    while (path.starts_with("./") && path.size() > 2)
      path.remove_prefix(2);
    return path;
  }

  // What stays the same from run to run for one problem, so that GitHub
  // keeps one alert: the rule, the document's path from the FILE that holds
  // it (not where that folder lies: a build may check a site in a new
  // temporary folder each time), else from the working directory, the link
  // and why it is broken. Not the line: an edit above the link keeps its
  // alert.
  void WriteFingerprint(std::string_view rule, std::string_view document, std::string_view link,
                        std::string_view reason) {
    std::string_view path = document;
    bool belowRoot = false;
    // The first root that matches wins, so the order given matters if one lies inside another.
    // With root /tmp/x1/site, the document /tmp/x1/site/a/b.html is hashed as a/b.html, and the
    // same page under root /tmp/x2/site gives the same hash. A document that is itself a root does
    // not match that root, for nothing would be left of it.
    for (const std::string& root : roots_) {
      if (path.starts_with(root) && path.size() > root.size() + 1 && path[root.size()] == '/') {
        path.remove_prefix(root.size() + 1);
        belowRoot = true;
        break;
      }
    }
    if (!belowRoot)
      path = BelowWorkingDirectory(path);
    // XOR comes before the multiplication, as FNV-1a asks, and the product wraps modulo 2^64 by
    // the rules of unsigned arithmetic. The constants, the order of the parts and the separator
    // all shape the result, so changing one of them gives the same problems new fingerprints.
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (std::string_view part : {rule, path, link, reason}) {
      for (char c : part)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      // Without a separator, path ab with link c would hash like path a with link bc. An empty
      // part still adds its separator.
      hash = (hash ^ 0xFFu) * 1099511628211ull;  // no byte of UTF-8 text: parts stay apart
    }
    // Sixteen digits and the terminator. The leading zeros keep the width fixed: a hash of 0xAB is
    // written as fourteen zeros and ab.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    json_.Key("partialFingerprints").BeginObject().Key("zarvinekLink/v1").String(hex).EndObject();
  }

  // A path below the working directory is a reference relative to it,
  // named SRCROOT; any other absolute one is a file URI.
  void WriteLocation(std::string_view path, std::int64_t line, std::uint32_t column = 0,
                     std::uint32_t endColumn = 0) {
    json_.Key("locations")
        .BeginArray()
        .BeginObject()
        .Key("physicalLocation")
        .BeginObject()
        .Key("artifactLocation")
        .BeginObject()
        .Key("uri")
        .String(PathToUri(BelowWorkingDirectory(path)));
    // The empty test guards front(); BelowWorkingDirectory leaves at least one byte of a path that
    // had any. In /home/u, the document /home/u/a.html gets the reference a.html with the base
    // SRCROOT, and /srv/b.html a file URI with no base.
    if (!path.empty() && BelowWorkingDirectory(path).front() != '/' && !workingDirectory_.empty())
      json_.Key("uriBaseId").String("SRCROOT");
    json_.EndObject();
    if (line > 0) {
      json_.Key("region").BeginObject().Key("startLine").Number(line);
      if (column > 0)
        json_.Key("startColumn").Number(column);
      if (column > 0 && endColumn > 0)
        json_.Key("endColumn").Number(endColumn);
      json_.EndObject();
    }
    json_.EndObject().EndObject().EndArray();
  }

  void WriteBrokenLink(const LinkVerdict& link, const std::optional<std::string>& hint) {
    // The message is for people: bytes as the screen shows them.
    std::string text = "The link '" + DisplayToUtf8(link.link) + "' leads to '" +
                       DisplayToUtf8(link.target) + "', which cannot be opened.";
    // A verdict with a reason replaces the sentence above by one that states it, such as: The link
    // 'b.html' is broken (missing): 'site/b.html'. The target is left out when it is empty.
    if (link.reason != Reason::kNone) {
      text.assign("The link '").append(DisplayToUtf8(link.link)).append("' is broken (");
      text.append(ReportedReason(link)).append(")");
      if (!link.target.empty())
        text.append(": '").append(DisplayToUtf8(link.target)).append("'");
      text.append(".");
    }
    if (hint)
      text += " A file whose name differs only in case exists: '" + DisplayToUtf8(*hint) + "'.";
    bool fragment = mode_ == ReportMode::kWeb && link.reason == Reason::kFragment;
    if (fragment) {
      // Starts the text over: for a missing fragment the page itself opens, so neither sentence
      // built before would fit.
      text.assign("The link '").append(DisplayToUtf8(link.link)).append("' leads to '");
      text.append(DisplayToUtf8(link.target)).append("', which has no place of that fragment's ");
      text.append("name (no such id, and no <a> of that name).");
    }
    // The fragment rule is in the table in web mode only, which is why `fragment` asks for that
    // mode. A broken link of another kind is an error under rule 0.
    json_.BeginObject()
        .Key("ruleId")
        .String(fragment ? kBrokenFragmentRule : kBrokenLinkRule)
        .Key("ruleIndex")
        .Number(fragment ? (withOrphans_ ? 4 : 3) : 0)
        .Key("level")
        .String(fragment && !fragmentsAreErrors_ ? "warning" : "error");
    WriteText("message", text);
    WriteLocation(link.document, link.line, link.column, link.endColumn);
    // The reason goes into the hash exactly as reported, so a link that was missing and later
    // fails for another reason gets a new fingerprint. Depth, line and hint stay out.
    WriteFingerprint(fragment ? kBrokenFragmentRule : kBrokenLinkRule, link.document, link.link,
                     link.reason == Reason::kNone ? std::string_view() : ReportedReason(link));
    // The exact bytes, for tools.
    json_.Key("properties")
        .BeginObject()
        .Key("link")
        .String(link.link)
        .Key("target")
        .String(link.target)
        .Key("depth")
        .Number(link.depth);
    if (hint)
      json_.Key("hint").String(*hint);
    if (link.reason != Reason::kNone)
      json_.Key("reason").String(ReportedReason(link));
    if (link.external != nullptr)
      WriteExternalAnswer(json_, *link.external);
    json_.EndObject().EndObject();
  }

  // The caller must have had true from Admit. Index 1 holds because the orphan rule, when listed,
  // stands right after the broken-link rule; a list of orphans given to Finish thus has to go with
  // withOrphans_.
  void WriteOrphan(const std::string& path) {
    json_.BeginObject()
        .Key("ruleId")
        .String(kOrphanFileRule)
        .Key("ruleIndex")
        .Number(1)
        .Key("level")
        .String("warning");
    WriteText("message", "No document of the run leads to '" + DisplayToUtf8(path) + "'.");
    WriteLocation(path, 0);
    WriteFingerprint(kOrphanFileRule, path, {}, {});
    json_.EndObject();
  }

  std::ostream& out_;
  // Without a trailing slash: the code adds one for the base URI and expects one right after this
  // prefix in a path. Empty means that no base is written.
  std::string workingDirectory_;
  std::vector<std::string> roots_;  // the folders and pages checked, as given
  bool withOrphans_;
  ReportMode mode_;
  bool fragmentsAreErrors_;
  JsonWriter json_;
  bool begun_ = false;
  std::int64_t written_ = 0;
  std::int64_t leftOut_ = 0;
  struct Message {
    std::string_view level;  // "error" or "note"
    std::string text;
  };
  std::vector<Message> messages_;
};

}  // namespace

std::unique_ptr<MachineReport> MakeJsonLinesReport(std::ostream& out, ReportMode mode) {
  return std::make_unique<JsonLinesReport>(out, mode);
}

std::unique_ptr<MachineReport> MakeSarifReport(std::ostream& out, std::string workingDirectory,
                                               bool withOrphans, ReportMode mode,
                                               bool fragmentsAreErrors,
                                               std::vector<std::string> roots) {
  // WriteFingerprint looks for a slash right after the root, so site/ and site// both have to
  // become site. A lone / is kept instead of becoming empty.
  for (std::string& root : roots) {
    while (root.size() > 1 && root.back() == '/')
      root.pop_back();
  }
  return std::make_unique<SarifReport>(out, std::move(workingDirectory), withOrphans, mode,
                                       fragmentsAreErrors, std::move(roots));
}

}  // namespace zarvinek
