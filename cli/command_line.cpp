/*
 * Turns the words of a command line, or the keys of a configuration file, into one CommandLine.
 * The table kOptions drives the parser, the list of configurable keys and the help text, so an
 * option is described in one place. Each setting passes through Apply, which records it under its
 * long name and then stores or refuses its value. Rules that tie options to each other wait for
 * CheckModeOptions, which must run once the settings are in, because options come in any order and
 * a later one can decide whether an earlier one is allowed. Failures are reported as a false or
 * null result with a translated message in `error`, and the CommandLine is then left half filled.
 */
#include "cli/command_line.h"

#include <algorithm>

#include <array>
#include <cstdint>
#include <string_view>

#include "cli/duration_text.h"
#include "cli/language.h"
#include "cli/version.h"
#include "engine/option_boxes.h"
#include "engine/web/external_checker.h"
#include "engine/web/link_target.h"

namespace zarvinek {
namespace {

// What Apply does for an option. Options that only check boxes of the window share kBoxes; the
// others have an action of their own. A new action needs a case in both Apply and IsConfigurable,
// and a setting of the external check one in ApplyExternal too, whose default would otherwise
// accept it without storing anything.
enum class Action {
  kBoxes,
  kDepth,
  kDirectoryFile,
  kOutput,
  kYes,
  kFormat,
  kReport,
  kOrphans,
  kQuiet,
  kHelp,
  kVersion,
  kWeb,
  kExternal,
  kJobs,
  kMaxConnections,
  kMaxPerHost,
  kTimeout,
  kMaxRetryWait,
  kAccept,
  kExcludePrivate,
  kUserAgent,
  kHeader,
  kHeaderHost,
  kIncludeExternal,
  kCache,
  kCacheMaxAge,
  kRootDir,
  kIndexFile,
  kFallbackExtension,
  kSiteUrl,
  kRemap,
  kDump,
  kNoFragments,
  kFragmentsAreErrors,
  kExclude,
  kExcludePath,
  kConfig,
  kNoConfig,
  kPrintConfig,
  kSummary,
  kGroupBy,
  kColour,
  kFilesFrom,
  kSitemap,
};

/// One option of zarvinek-check. The options that stand for a box of the
/// window take their names from the table of boxes.
struct CommandLineOption {
  // Also the key under which a setting is recorded, looked up by CheckModeOptions and placed in a
  // help group. Those places spell the names out as plain strings, so a renamed option, or a
  // renamed flag in the table of boxes, has to be changed there as well.
  std::string_view longName;
  char shortName;  // 0: none
  Action action;
  // Apply adds these to the checked boxes whatever the action is. This is how --depth implies
  // --follow: its entry holds both the box for following links and the one for the depth limit.
  std::array<int, 4> boxes;   // checked by the option; 0 fills the rest
  // Beyond its place in the help, this text steers the parser: when it is empty, a value after '='
  // is refused and the next word is left alone; otherwise a value is required, and this text names
  // it in the message about a missing argument.
  std::string_view argument;  // empty: the option takes none
  const char* meaning;        // marked for the catalogue, translated when shown
};

// Constexpr, so that the table below can be a compile-time constant although part of its names
// come from the table of boxes.
constexpr std::string_view FlagOf(OptionBoxId box) {
  return OptionBoxOf(box).flag;
}

// clang-format off
constexpr CommandLineOption kOptions[] = {
    {FlagOf(kBoxFollowLinks), 0, Action::kBoxes, {kBoxFollowLinks}, "",
     MessageToTranslate("also check the documents that links of A, FRAME and AREA lead to")},
    {FlagOf(kBoxDepthLimit), 0, Action::kDepth, {kBoxFollowLinks, kBoxDepthLimit}, "TEXT",
     MessageToTranslate("follow links only down to depth TEXT (its leading number, 0 to 32767; "
      "0 checks the FILEs alone, -1 or 65535 sets no limit); implies --follow")},
    {FlagOf(kBoxDirectoryFile), 0, Action::kDirectoryFile, {kBoxDirectoryFile}, "PATH",
     MessageToTranslate("a link that names a directory leads to the file of PATH's name in that "
      "directory; without FILE, offers to check PATH itself (see --yes)")},
    {FlagOf(kBoxRootLinks), 0, Action::kBoxes, {kBoxRootLinks}, "",
     MessageToTranslate("also check links that begin with '/' (otherwise passed over)")},
    {FlagOf(kBoxCaseSensitive), 0, Action::kBoxes, {kBoxCaseSensitive}, "",
     MessageToTranslate("compare paths exactly (otherwise a-z and A-Z count as equal), also "
      "when adding the FILEs")},
    {FlagOf(kBoxStatistics), 0, Action::kBoxes, {kBoxStatistics}, "",
     MessageToTranslate("print the statistics after the result lines")},
    {FlagOf(kBoxProcessedFiles), 0, Action::kBoxes, {kBoxProcessedFiles}, "",
     MessageToTranslate("print the path of every document checked, as a line of its own")},
    {FlagOf(kBoxShowDepth), 0, Action::kBoxes, {kBoxShowDepth}, "",
     MessageToTranslate("begin each result line with the depth of the document that holds the "
      "link")},
    {FlagOf(kBoxUnchecked), 0, Action::kBoxes, {kBoxUnchecked}, "",
     MessageToTranslate("list ':' links (they hold a colon, as mailto: or http: do, and are not "
      "tested)")},
    {FlagOf(kBoxOk), 0, Action::kBoxes, {kBoxOk}, "",
     MessageToTranslate("list '*' links (the target opens)")},
    {FlagOf(kBoxAlreadyChecked), 0, Action::kBoxes, {kBoxAlreadyChecked}, "",
     MessageToTranslate("list '@' links (the target was met earlier in the run)")},
    {FlagOf(kBoxSameDocument), 0, Action::kBoxes, {kBoxSameDocument}, "",
     MessageToTranslate("list '#' links (into the same document)")},
    {"show-all", 0, Action::kBoxes, {kBoxUnchecked, kBoxOk, kBoxAlreadyChecked, kBoxSameDocument},
     "", MessageToTranslate("list every verdict: the four --show-... options above")},
    {"output", 'o', Action::kOutput, {}, "FILE",
     MessageToTranslate("also write the result lines to FILE, each ended by CR LF, as the "
      "window saves them")},
    {"yes", 0, Action::kYes, {}, "",
     MessageToTranslate("answer Yes when, with no FILE, the program offers to check the "
      "--directory-file")},
    {"format", 0, Action::kFormat, {}, "FORMAT",
     MessageToTranslate("write the report as 'text' (the result lines; the default), 'json' "
      "(JSON Lines: an object per listed verdict, then one with the statistics), 'sarif' (a "
      "SARIF 2.1.0 log of the broken links and orphan files), 'github' (GitHub Actions "
      "annotations), 'markdown' (a step summary), 'junit' (JUnit XML) or 'html' (a page to "
      "open in a browser); zarvinek-check(1) describes their fields")},
    {"report", 0, Action::kReport, {}, "FORMAT[=FILE]",
     MessageToTranslate("also write a report in FORMAT (any of --format's but 'text') to FILE, "
      "or without FILE to standard output instead of the result lines; repeatable")},
    {"files-from", 0, Action::kFilesFrom, {}, "FILE",
     MessageToTranslate("also check the FILEs that FILE names, one a line ('-': standard "
      "input); a FILE '-' reads them from standard input")},
    {"orphans", 0, Action::kOrphans, {}, "DIR",
     MessageToTranslate("after the run, list every regular file below DIR that the run never "
      "met (neither a document checked nor a link target); the exit status does not change")},
    {"jobs", 'j', Action::kJobs, {}, "N",
     MessageToTranslate("read and scan documents on N threads at once (default: up to one per "
      "core, started once the cores show room for them); the output is the same for every N")},
    {"quiet", 'q', Action::kQuiet, {}, "",
     MessageToTranslate("no progress line on standard error (it is only ever shown on a "
      "terminal)")},
    {"web", 0, Action::kWeb, {}, "",
     MessageToTranslate("web mode: read the documents as a browser does (an HTML5 tokenizer, "
      "URLs resolved and percent-decoded, <base href>, srcset, iframe, media and object links) "
      "and give every link its own verdict; a FILE may be a directory, for every page below it")},
    {"root-dir", 0, Action::kRootDir, {}, "DIR",
     MessageToTranslate("with --web: links that begin with '/' lead into DIR (default: the "
      "first FILE that is a directory)")},
    {"index-file", 0, Action::kIndexFile, {}, "NAME",
     MessageToTranslate("with --web: a link to a directory leads to its file NAME; repeatable, "
      "tried in order (default: index.html, then index.htm)")},
    {"fallback-extension", 0, Action::kFallbackExtension, {}, "EXT",
     MessageToTranslate("with --web: a link to a path that names nothing leads to the path with "
      ".EXT added, when that file exists, as static servers serve /about from about.html; "
      "repeatable, tried in order (default: none)")},
    {"sitemap", 0, Action::kSitemap, {}, "FILE",
     MessageToTranslate("with --web and --site-url: also check the pages that the sitemap "
      "FILE (or sitemap index) lists, as the files below the root that their URLs name")},
    {"site-url", 0, Action::kSiteUrl, {}, "URL",
     MessageToTranslate("with --web: the address at which the root directory is published "
      "(e.g. https://docs.example.org/): links to it and below its path are checked as the "
      "files below --root-dir, never fetched")},
    {"remap", 0, Action::kRemap, {}, "'REGEX REPLACEMENT'",
     MessageToTranslate("with --web: before a link is resolved and checked, every match of the "
      "RE2 pattern REGEX in it (as written) is replaced by REPLACEMENT (\\1 to \\9 its "
      "groups); repeatable, applied in order; the result line shows the link as written")},
    {"dump", 0, Action::kDump, {}, "",
     MessageToTranslate("with --web: list every link found (document, line, element, attribute, "
      "the value as written and as resolved) in the chosen --format, and check nothing")},
    {"no-fragments", 0, Action::kNoFragments, {}, "",
     MessageToTranslate("with --web: do not check that a link's #fragment names an id (or an <a "
      "name>) of the page it leads to")},
    {"fragments-are-errors", 0, Action::kFragmentsAreErrors, {}, "",
     MessageToTranslate("with --web: a fragment that names nothing is an error in the SARIF "
      "log, not a warning")},
    {"exclude", 0, Action::kExclude, {}, "REGEX",
     MessageToTranslate("with --web: links whose value (as written) matches the RE2 pattern "
      "REGEX are not checked (':', reason \"excluded\"); repeatable")},
    {"exclude-path", 0, Action::kExcludePath, {}, "REGEX",
     MessageToTranslate("with --web: documents whose path matches REGEX are neither read nor "
      "listed as orphans; links to them are still tested; repeatable")},
    {"summary", 0, Action::kSummary, {}, "WHEN",
     MessageToTranslate("with --web: after the result lines, list each broken target (the most "
      "linked first) with its reason, how many links on how many pages lead to it and where, "
      "then the totals: 'auto' (when a link is broken; the default), 'always' or 'never'")},
    {"group-by", 0, Action::kGroupBy, {}, "WHAT",
     MessageToTranslate("with --web: list the result lines by 'target' (a block for each broken "
      "target with the places of its links), by 'page' (a block for each page), or as they come "
      "('none', the default); the -o file keeps them as they come")},
    {"color", 0, Action::kColour, {}, "WHEN",
     MessageToTranslate("colour web mode's lines: 'auto' (when standard output is a terminal, "
      "NO_COLOR is unset and TERM is not 'dumb'; the default), 'always' or 'never'")},
    {"external", 0, Action::kExternal, {}, "",
     MessageToTranslate("with --web: check the http and https links over the network too, each "
      "URL once, after the local links (HEAD, or GET where needed; redirects followed)")},
    {"max-connections", 0, Action::kMaxConnections, {}, "N",
     MessageToTranslate("with --external: at most N requests at once in all (default 64)")},
    {"max-per-host", 0, Action::kMaxPerHost, {}, "N",
     MessageToTranslate("with --external: at most N requests at once to one server (default 4)")},
    {"timeout", 0, Action::kTimeout, {}, "SECONDS",
     MessageToTranslate("with --external: a request that has not ended after SECONDS is broken "
      "(default 20)")},
    {"max-retry-wait", 0, Action::kMaxRetryWait, {}, "SECONDS",
     MessageToTranslate("with --external: wait at most SECONDS in all for the Retry-After of "
      "one server; a link whose server asks for longer is broken, \"rate limited\" (default 60; "
      "0: never wait)")},
    {"accept", 0, Action::kAccept, {}, "STATUSES",
     MessageToTranslate("with --external: the statuses of a last answer (after redirects) that "
      "make a link ok, codes and ranges, e.g. 200..299,403,429 (default 200..299); a 429 whose "
      "Retry-After is too long is then ok too")},
    {"exclude-private", 0, Action::kExcludePrivate, {}, "",
     MessageToTranslate("with --external: leave unchecked (':') the URLs whose host is or "
      "resolves to a loopback, private or link-local address, IPv4 or IPv6, also after a "
      "redirect")},
    {"user-agent", 0, Action::kUserAgent, {}, "TEXT",
     MessageToTranslate("with --external: the User-Agent of the requests (default "
      "zarvinek-check/VERSION)")},
    {"header", 0, Action::kHeader, {}, "'NAME: VALUE'",
     MessageToTranslate("with --external: send this header, e.g. a token, to the hosts of "
      "--header-host; repeatable; never written to any report")},
    {"header-host", 0, Action::kHeaderHost, {}, "REGEX",
     MessageToTranslate("with --header: the hosts that the headers go to, those whose name the "
      "RE2 pattern REGEX matches whole (e.g. 'api\\.example\\.org'); none after a redirect to a "
      "host that it does not match or from https to http")},
    {"include-external", 0, Action::kIncludeExternal, {}, "REGEX",
     MessageToTranslate("with --external: check only the URLs in which the RE2 pattern REGEX "
      "matches")},
    {"cache", 0, Action::kCache, {}, "FILE",
     MessageToTranslate("with --external: keep the ok answers in FILE between runs, and use "
      "those younger than --cache-max-age")},
    {"cache-max-age", 0, Action::kCacheMaxAge, {}, "DURATION",
     MessageToTranslate("with --cache: how old a kept answer may be, e.g. 30s, 10m, 2h, 1d "
      "(default 1d)")},
    {"config", 0, Action::kConfig, {}, "FILE",
     MessageToTranslate("read the options from FILE instead of ./zarvinek.toml (each long "
      "option a key: follow = true, depth = 3, index-file = [\"index.html\"]); options given "
      "here win; output, cache and the headers are taken only from a FILE named here, never "
      "from a ./zarvinek.toml that the run finds by itself")},
    {"no-config", 0, Action::kNoConfig, {}, "", MessageToTranslate("read no configuration file")},
    {"print-config", 0, Action::kPrintConfig, {}, "",
     MessageToTranslate("print the settings of the run as a configuration file, each with where "
      "it came from, and exit")},
    {"help", 'h', Action::kHelp, {}, "", MessageToTranslate("print this help and exit")},
    {"version", 0, Action::kVersion, {}, "", MessageToTranslate("print the version and exit")},
};
// clang-format on

// The option that `name` names: its whole long name, or, as getopt_long
// takes it, the beginning of exactly one. Null with `error` set when none
// or several begin so.
const CommandLineOption* FindLong(std::string_view name, std::string& error) {
  // The first option that `name` begins, kept while the rest of the table is searched, since one
  // match says nothing until it is known to be the only one.
  const CommandLineOption* found = nullptr;
  int beginnings = 0;
  std::string candidates;
  for (const CommandLineOption& option : kOptions) {
    // A whole name wins at once, even when longer names begin with it: --exclude is found although
    // --exclude-path and --exclude-private exist, while --exclude-p fits both of these and is
    // ambiguous. A new option can therefore make a shortened name that used to work ambiguous.
    if (option.longName == name)
      return &option;
    // Each name begins with the empty text, so a word like "--=x" would otherwise be called
    // ambiguous and list the whole table; it is reported as unknown instead.
    if (!name.empty() && option.longName.starts_with(name)) {
      found = found == nullptr ? &option : found;
      ++beginnings;
      // Each candidate brings its own leading blank, which is why the message below has none after
      // its colon.
      candidates.append(" '--").append(option.longName).append("'");
    }
  }
  if (beginnings == 1)
    return found;
  error = beginnings == 0
              ? TranslatedText("unknown option '--%s'", {name})
              : TranslatedText("option '--%s' is ambiguous; it may be:%s", {name, candidates});
  return nullptr;
}

// The options without a short name hold 0 there, so the test for 0 keeps a NUL character in a word
// from naming the first of them. Unlike FindLong it sets no message; the caller writes one.
const CommandLineOption* FindShort(char name) {
  for (const CommandLineOption& option : kOptions) {
    if (option.shortName != 0 && option.shortName == name)
      return &option;
  }
  return nullptr;
}

// Knows the names for --format and --report alike, in lower case only. `format` is left as it was
// when the name is unknown.
bool ParseFormat(std::string_view name, ReportFormat& format) {
  if (name == "text")
    format = ReportFormat::kText;
  else if (name == "json")
    format = ReportFormat::kJson;
  else if (name == "sarif")
    format = ReportFormat::kSarif;
  else if (name == "github")
    format = ReportFormat::kGithub;
  else if (name == "markdown")
    format = ReportFormat::kMarkdown;
  else if (name == "junit")
    format = ReportFormat::kJunit;
  else if (name == "html")
    format = ReportFormat::kHtml;
  else
    return false;
  return true;
}

// --report FORMAT or FORMAT=FILE. The result lines are -o's: 'text' is
// refused here so that there is one way to write them.
bool ParseReport(std::string_view argument, ReportRequest& request, std::string& error) {
  // Only the first '=' divides the argument, so a file name may hold others: "junit=a=b.xml" gives
  // the format junit and the file "a=b.xml". Without any '=', find returns npos and substr takes
  // the whole argument as the name.
  std::size_t equals = argument.find('=');
  std::string_view name = argument.substr(0, equals);
  if (!ParseFormat(name, request.format) || request.format == ReportFormat::kText) {
    error = TranslatedText(
        "unknown report format '%s': use json, sarif, github, markdown, junit "
        "or html, and -o FILE for the result lines",
        {name});
    return false;
  }
  // Without '=' the path stays unset, which means standard output and is counted as such by
  // CheckModeOptions. An '=' with nothing behind it is refused, so that a forgotten file name, or
  // an empty shell variable, does not turn into an empty path.
  if (equals != std::string_view::npos) {
    if (equals + 1 == argument.size()) {
      error = TranslatedText("--report %s names no file after '='", {argument});
      return false;
    }
    request.path = std::string(argument.substr(equals + 1));
  }
  return true;
}

// A count of --jobs, --max-connections or --max-per-host: 1 to `largest`
// (at most 10,000).
bool ParseCount(std::string_view name, const std::string& argument, int& count, std::string& error,
                int largest = 10'000) {
  // The limit of five characters comes before the conversion: std::stoi then sees at most 99999
  // and cannot throw for a number too large. Signs, blanks and an empty text fail the digit test,
  // become 0 and are refused by the range check, as "0" itself is. Leading zeros pass: "008" gives
  // 8.
  bool digits = !argument.empty() && argument.size() <= 5;
  for (char c : argument)
    digits = digits && c >= '0' && c <= '9';
  int value = digits ? std::stoi(argument) : 0;
  if (value < 1 || value > largest) {
    error = TranslatedText("--%s takes a whole number from 1 to %d, not '%s'",
                           {name, std::int64_t{largest}, argument});
    return false;
  }
  // Written only after the checks, so a refused argument leaves the earlier or default count in
  // place.
  count = value;
  return true;
}

// Stores one setting of the network check. It does not ask whether --external was given, since
// that may still follow; CheckModeOptions settles it afterwards. Single values replace earlier
// ones, while headers add up.
bool ApplyExternal(const CommandLineOption& option, const std::string& argument,
                   ExternalSettings& external, std::string& error) {
  web::ExternalCheckOptions& check = external.check;
  switch (option.action) {
    case Action::kExternal:
      external.enabled = true;
      return true;
    case Action::kMaxConnections:
      return ParseCount(option.longName, argument, check.maxConnections, error);
    case Action::kMaxPerHost:
      return ParseCount(option.longName, argument, check.maxPerHost, error);
    case Action::kTimeout:
      if (ParseSeconds(argument, check.timeout, error))
        return true;
      // The message of ParseSeconds speaks of the value alone, so the name of the option is put
      // before it. --cache-max-age does the same with ParseDuration.
      error.insert(0, "--timeout: ");
      return false;
    case Action::kMaxRetryWait:
      // Zero means never to wait and is taken here, before ParseSeconds is asked. Only the exact
      // text "0" goes this way; any other spelling, such as "0.0", is left to ParseSeconds.
      if (argument == "0") {
        check.maxRetryWait = std::chrono::milliseconds(0);
        return true;
      }
      if (ParseSeconds(argument, check.maxRetryWait, error))
        return true;
      // Replaces the message of ParseSeconds instead of putting a name before it, because the
      // range to be shown here includes 0.
      error = TranslatedText(
          "--max-retry-wait: '%s' is no number of seconds: write one from 0 to a day, e.g. 60 or "
          "0.5",
          {argument});
      return false;
    case Action::kAccept:
      if (MessageText refused; !web::StatusSet::Parse(argument, check.accepted, refused)) {
        error = "--accept: " + TranslatedMessage(refused);
        return false;
      }
      return true;
    case Action::kExcludePrivate:
      check.excludePrivate = true;
      return true;
    case Action::kUserAgent:
      // Sent as a header: a line end in it would add headers of its own.
      if (MessageText refused; !web::IsRequestHeader("User-Agent: " + argument, refused)) {
        // The check is made on the complete header line, name included, but only the value is
        // stored below, without "User-Agent: ".
        error = "--user-agent: " + TranslatedMessage(refused);
        return false;
      }
      check.userAgent = argument;
      return true;
    case Action::kHeader:
      if (MessageText refused; !web::IsRequestHeader(argument, refused)) {
        error = "--header: " + TranslatedMessage(refused);
        return false;
      }
      // Kept as the whole line "NAME: VALUE". That a --header-host goes with it cannot be demanded
      // yet, as that option may come later on the line.
      check.headers.push_back(argument);
      return true;
    case Action::kIncludeExternal:
      // The pattern is stored first because Make works on the whole settings. The object that it
      // returns is dropped at once: it is built only to find out now, while the option can still
      // be named as the cause, whether the pattern is usable. --header-host is tried in the same
      // way.
      external.includePattern = argument;
      return ExternalLinks::Make(external, error) != nullptr;
    case Action::kHeaderHost:
      external.headerHostPattern = argument;
      return ExternalLinks::Make(external, error) != nullptr;
    case Action::kCache:
      external.cachePath = argument;
      return true;
    case Action::kCacheMaxAge:
      if (ParseDuration(argument, check.cacheMaxAge, error))
        return true;
      error.insert(0, "--cache-max-age: ");
      return false;
    // Apply sends only the actions listed above, so this is not reached from there; it covers the
    // enumerators that belong to Apply itself.
    default:
      return true;
  }
}

// --summary, --group-by and --color: one word of a few.
bool ApplyPresentation(const CommandLineOption& option, const std::string& argument,
                       CommandLine& commandLine, std::string& error) {
  // Sets the message and returns false, so that a branch can end with `return refuse(...)`.
  // `words` has to be translated already, as it is put into the sentence as it stands.
  auto refuse = [&](std::string_view words) {
    error = TranslatedText("--%s takes %s, not '%s'", {option.longName, words, argument});
    return false;
  };
  if (option.action == Action::kGroupBy) {
    if (argument == "target")
      commandLine.groupBy = GroupBy::kTarget;
    else if (argument == "page")
      commandLine.groupBy = GroupBy::kPage;
    else if (argument == "none")
      commandLine.groupBy = GroupBy::kNone;
    else
      return refuse(Translated("target, page or none"));
    return true;
  }
  // The word becomes an index, 0 for never, 1 for auto and 2 for always, with -1 for any other
  // word. Both arrays below keep this order; changing it in one place alone would swap the
  // meanings.
  int when = argument == "never" ? 0 : argument == "auto" ? 1 : argument == "always" ? 2 : -1;
  if (when < 0)
    return refuse(Translated("auto, always or never"));
  // --group-by has returned above, so what is left is --summary or, in the other branch, --color.
  if (option.action == Action::kSummary) {
    constexpr SummaryWhen kWhens[] = {SummaryWhen::kNever, SummaryWhen::kAuto,
                                      SummaryWhen::kAlways};
    commandLine.summary = kWhens[when];
  } else {
    constexpr ColourMode kModes[] = {ColourMode::kNever, ColourMode::kAuto, ColourMode::kAlways};
    commandLine.colour = kModes[when];
  }
  return true;
}

// Returns false with `error` set when the argument is not one the option takes.
bool Apply(const CommandLineOption& option, const std::string& argument, CommandLine& commandLine,
           std::string& error) {
  // Each occurrence is recorded, in order and before its argument has been checked, with an empty
  // source that stands for the command line. ApplyOption overwrites the source of this last entry
  // afterwards, so a call must add exactly one. An option without an argument is recorded with an
  // empty text.
  commandLine.settings.push_back(
      {std::string(option.longName), option.argument.empty() ? std::string() : argument, {}});
  // The names alone, whatever their source and however often they came, for the questions of
  // CheckModeOptions. As the name is taken from the table, a shortened option is recorded under
  // its full name.
  commandLine.optionsGiven.insert(std::string(option.longName));
  // Boxes are only ever added here; no option unchecks one. The zeros that fill up the array are
  // skipped, since 0 is no box.
  for (int box : option.boxes) {
    if (box != 0)
      commandLine.checkedBoxes.insert(box);
  }
  switch (option.action) {
    case Action::kBoxes:
      break;
    case Action::kDepth:
      // Kept as text and not checked yet: which texts are allowed depends on --web, which may come
      // after --depth. CheckDepth decides when all options are in.
      commandLine.depthText = argument;
      break;
    case Action::kDirectoryFile:
      commandLine.directoryFilePath = argument;
      break;
    case Action::kOutput:
      commandLine.outputPath = argument;
      break;
    case Action::kYes:
      commandLine.yes = true;
      break;
    case Action::kFormat:
      if (!ParseFormat(argument, commandLine.format)) {
        error = TranslatedText(
            "unknown format '%s': use text, json, sarif, github, markdown, junit or html",
            {argument});
        return false;
      }
      break;
    case Action::kReport: {
      // A fresh request for each --report, added to the list only once it has parsed; the options
      // of this kind add up, whereas a second --format replaces the first.
      ReportRequest request{};
      if (!ParseReport(argument, request, error))
        return false;
      commandLine.reports.push_back(std::move(request));
      break;
    }
    case Action::kOrphans:
      commandLine.orphansDirectory = argument;
      break;
    case Action::kQuiet:
      commandLine.quiet = true;
      break;
    case Action::kJobs: {
      int jobs = 0;
      // More threads than any machine has cores would only wait on each other.
      if (!ParseCount(option.longName, argument, jobs, error, 1024))
        return false;
      // ParseCount has made sure of 1 to 1024, so the conversion to unsigned cannot turn a
      // negative number into a huge one.
      commandLine.jobs = unsigned(jobs);
      break;
    }
    case Action::kHelp:
      commandLine.help = true;
      break;
    case Action::kVersion:
      commandLine.version = true;
      break;
    case Action::kConfig:
      commandLine.configPath = argument;
      break;
    case Action::kFilesFrom:
      commandLine.fileLists.push_back(argument);
      break;
    case Action::kSitemap:
      commandLine.sitemaps.push_back(argument);
      break;
    case Action::kNoConfig:
      commandLine.noConfig = true;
      break;
    case Action::kPrintConfig:
      commandLine.printConfig = true;
      break;
    case Action::kSummary:
    case Action::kGroupBy:
    case Action::kColour:
      return ApplyPresentation(option, argument, commandLine, error);
    case Action::kWeb:
      commandLine.web = true;
      break;
    case Action::kRootDir:
      commandLine.rootDirectory = argument;
      break;
    case Action::kIndexFile:
      // The name is looked up inside the directory that a link leads to, so it must be a single
      // path component: "index.html" passes, "sub/index.html" and an empty text do not.
      if (argument.empty() || argument.find('/') != std::string::npos) {
        error = TranslatedText("--index-file takes a file name without '/': '%s'", {argument});
        return false;
      }
      commandLine.indexFiles.push_back(argument);
      break;
    case Action::kFallbackExtension: {
      // The extension is stored without its dot, so that "html" and ".html" mean the same. Just
      // one dot is dropped: "." leaves nothing and is refused, and "tar.gz" stays whole.
      std::string_view extension = argument;
      if (extension.starts_with('.'))
        extension.remove_prefix(1);
      if (extension.empty() || extension.find('/') != std::string_view::npos) {
        error = TranslatedText("--fallback-extension takes an extension such as html, not '%s'",
                               {argument});
        return false;
      }
      commandLine.fallbackExtensions.emplace_back(extension);
      break;
    }
    case Action::kSiteUrl: {
      // A scratch object that only tests the address. What is kept is the text as it was given,
      // not the parsed form.
      web::SiteRoot check;
      std::string refused;
      if (!check.SetSiteUrl(argument, refused)) {
        error = TranslatedText(
            "--site-url takes the site's address, an http or https URL such as "
            "https://docs.example.org/, not '%s'",
            {argument});
        return false;
      }
      commandLine.siteUrl = argument;
      break;
    }
    case Action::kRemap: {
      std::string refused;
      // Add both checks the rule and stores it, behind the rules given before. The order matters,
      // as the rules are applied one after the other.
      if (!commandLine.remaps.Add(argument, refused)) {
        error = TranslatedText("invalid rule '%s' for --remap: %s",
                               {web::ShortenedPattern(argument), refused});
        return false;
      }
      break;
    }
    case Action::kDump:
      commandLine.dump = true;
      break;
    case Action::kNoFragments:
      // Two copies of one decision: the first is for the pages on the disk, the second for the
      // settings of the external check, which carry their own flag with the opposite sense. Both
      // have to change together.
      commandLine.noFragments = true;
      commandLine.external.checkFragments = false;
      break;
    case Action::kFragmentsAreErrors:
      commandLine.fragmentsAreErrors = true;
      break;
    case Action::kExclude:
    case Action::kExcludePath: {
      // Both options are checked and stored alike and differ only in the set that they fill: one
      // is matched against links, the other against the paths of documents.
      web::PatternSet& patterns =
          option.action == Action::kExclude ? commandLine.excludeLinks : commandLine.excludePaths;
      std::string refused;
      if (!patterns.Add(argument, refused)) {
        error = TranslatedText("invalid pattern '%s' for --%s: %s",
                               {web::ShortenedPattern(argument), option.longName, refused});
        return false;
      }
      break;
    }
    case Action::kExternal:
    case Action::kMaxConnections:
    case Action::kMaxPerHost:
    case Action::kTimeout:
    case Action::kMaxRetryWait:
    case Action::kAccept:
    case Action::kExcludePrivate:
    case Action::kUserAgent:
    case Action::kHeader:
    case Action::kHeaderHost:
    case Action::kIncludeExternal:
    case Action::kCache:
    case Action::kCacheMaxAge:
      return ApplyExternal(option, argument, commandLine.external, error);
  }
  return true;
}

// The depths that --depth takes in both modes: 0 to 32767 levels (the
// window's depth field holds 16 bits), and -1, or 65535, which that field
// reads as -1, for no limit.
constexpr std::int64_t kDeepestLimit = 32767;
// A 16-bit field holding -1 has all its bits set, which read without a sign is 65535.
// WebDepthLimit turns the one back into the other.
constexpr std::int64_t kNoLimitIn16Bits = 65535;

// The number at the start of a depth text, read as the window reads its
// depth field: blanks, an optional sign, the digits up to the first other
// character; no digits give 0. Its value saturates instead of wrapping, so
// that 70000 stays out of range. `alone` tells whether the text is that
// number and nothing else, written as digits with at most a minus sign;
// `any` whether the text begins with a number at all.
struct DepthNumber {
  // Stays 0 when the text has no digits, so a reader that must tell "abc" from "0" has to look at
  // `any` too.
  std::int64_t value = 0;
  bool alone = false;
  bool any = false;
};

// Goes through the text once, from left to right: `numberStart` is where the blanks end,
// `digitsStart` where the sign ends, and `i` finally where the digits end. The fields of the
// result follow from these three positions.
DepthNumber ReadDepthNumber(std::string_view text) {
  // The range from tab to carriage return covers the codes 9 to 13, thus also line feed, vertical
  // tab and form feed. Spelling it out keeps the result independent of the locale.
  auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i]))
    ++i;
  const std::size_t numberStart = i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  // 2 to the power of 40 is far above any accepted depth, yet small enough that ten times it plus
  // a digit still fits in 64 bits. Without this cap a long row of digits would overflow a signed
  // integer, which is undefined behaviour in C++.
  constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(kSaturated, value * 10 + (text[i] - '0'));
  DepthNumber number;
  number.value = negative ? -value : value;
  number.any = i > digitsStart;
  // No blanks before, nothing after, at least one digit, and no sign other than a minus. So "3"
  // and "-1" stand alone, while " 3", "+3" and "3x" do not, although each of these has the value
  // 3.
  number.alone =
      numberStart == 0 && i == text.size() && i > digitsStart && (digitsStart == 0 || negative);
  return number;
}

// Accepts -1 to 32767 and, apart from them, 65535. The gap between is refused: 32768 to 65534
// would be negative numbers in a 16-bit field.
bool IsDepthInRange(std::int64_t depth) {
  return (depth >= -1 && depth <= kDeepestLimit) || depth == kNoLimitIn16Bits;
}

// Whether the --depth text is one that the run's mode takes.
bool CheckDepth(const CommandLine& commandLine, std::string& error) {
  DepthNumber number = ReadDepthNumber(commandLine.depthText);
  // Web mode is the stricter one: "3x" is refused here, but counts as 3 without --web. A text that
  // passes still meets the range check below, so "-5" is refused in both modes, with the second
  // message.
  if (commandLine.web && !number.alone) {
    error = TranslatedText(
        "--depth with --web takes a whole number (0 checks the FILEs alone, -1 sets no limit), "
        "not '%s'",
        {commandLine.depthText});
  } else if (!number.any || !IsDepthInRange(number.value)) {
    // The window reads a field without digits as 0; on a command line a
    // text without a number is a slip (`--depth abc`, or an empty
    // variable), and taking it for 0 would check the FILEs alone without a
    // word.
    error = TranslatedText("--depth takes a number from 0 to 32767, or -1 for no limit, not '%s'",
                           {commandLine.depthText});
  } else {
    return true;
  }
  return false;
}

}  // namespace

// Reads the text without judging it and maps 65535 to -1, so that its callers know a single value
// for no limit. It counts on CheckDepth having accepted the text: one without digits would come
// out as 0, the FILEs alone.
std::int64_t WebDepthLimit(std::string_view depthText) {
  std::int64_t depth = ReadDepthNumber(depthText).value;
  return depth == kNoLimitIn16Bits ? -1 : depth;
}

// Checks the options against each other and changes nothing. The first rule that is broken gives
// the message, and rules for both modes come before those for one. Settings added later, for
// instance from a configuration file through ApplyOption, are covered only if it runs after them.
bool CheckModeOptions(const CommandLine& commandLine, std::string& error) {
  // True for an option from any source. The next question is narrower: it looks for an entry with
  // an empty source, that is, one which ApplyOption has not marked as coming from somewhere else.
  auto given = [&](std::string_view name) {
    return commandLine.optionsGiven.count(std::string(name)) != 0;
  };
  auto givenOnCommandLine = [&](std::string_view name) {
    return std::any_of(commandLine.settings.begin(), commandLine.settings.end(),
                       [&](const OptionSetting& setting) {
                         return setting.name == name && setting.source.empty();
                       });
  };
  // The settings of --external may wait in a configuration file for the runs
  // that ask for it: one file serves the quick local check and the nightly
  // one with external links. On the command line they are a mistake.
  if (!commandLine.external.enabled) {
    for (std::string_view name : {"max-connections", "max-per-host", "timeout", "max-retry-wait",
                                  "accept", "exclude-private", "user-agent", "header",
                                  "header-host", "include-external", "cache", "cache-max-age"}) {
      if (givenOnCommandLine(name)) {
        error = TranslatedText("--%s belongs to --external: add --external", {name});
        return false;
      }
    }
  }
  // The two questions differ on purpose: the age may be typed for one run while the cache itself
  // is named in a configuration file, and that pair is valid.
  if (givenOnCommandLine("cache-max-age") && !given("cache")) {
    error = Translated("--cache-max-age belongs to --cache: add --cache FILE");
    return false;
  }
  // A header often carries a token: it goes to no host that the user has
  // not named.
  if (commandLine.external.enabled && given("header") && !given("header-host")) {
    error = Translated(
        "--header needs --header-host REGEX, the hosts that may receive the headers "
        "(e.g. --header-host 'api\\.example\\.org')");
    return false;
  }
  if (givenOnCommandLine("header-host") && !given("header")) {
    error = Translated("--header-host belongs to --header: add --header 'NAME: VALUE'");
    return false;
  }
  // An option that was not given leaves an empty text, which CheckDepth would refuse as no number,
  // hence the question first.
  if (given("depth") && !CheckDepth(commandLine, error))
    return false;
  // These are refused from a configuration file too, unlike the settings of --external. Those need
  // no entry in this list: typed on the command line they have already been tied to --external,
  // which is listed.
  if (!commandLine.web) {
    for (std::string_view name :
         {"root-dir", "index-file", "fallback-extension", "site-url", "sitemap", "remap", "dump",
          "no-fragments", "fragments-are-errors", "exclude", "exclude-path", "external", "summary",
          "group-by"}) {
      if (given(name)) {
        error = TranslatedText("--%s belongs to web mode: add --web", {name});
        return false;
      }
    }
    return true;
  }
  struct Refused {
    std::string_view name;
    const char* why;
  };
  // Options of the window's way of checking that have no meaning in web mode, each with the reason
  // shown to the user. The names given are compared, not the boxes checked, so --show-all still
  // passes although it checks the box for '@' as well.
  const Refused refused[] = {
      {"show-already",
       MessageToTranslate("in web mode every link gets its own verdict, and none is '@'")},
      {"directory-file",
       MessageToTranslate("in web mode --index-file NAME names a directory's page")},
      {"root-links",
       MessageToTranslate("in web mode links from '/' are checked against --root-dir DIR")},
      {"yes", MessageToTranslate("in web mode there is no directory file to check")},
  };
  for (const Refused& option : refused) {
    if (given(option.name)) {
      error = TranslatedText("--%s cannot be used with --web: %s",
                             {option.name, Translated(option.why)});
      return false;
    }
  }
  // Counts what would be written to standard output besides the plain result lines: a --format
  // other than text, and each --report without a file. "--format json --report sarif" makes 2 and
  // is refused; "--format json --report junit=report.xml" makes 1 and passes. The result lines do
  // not count, because such a report takes their place.
  int onStandardOutput = commandLine.format != ReportFormat::kText ? 1 : 0;
  for (const ReportRequest& request : commandLine.reports)
    onStandardOutput += request.path ? 0 : 1;
  if (onStandardOutput > 1) {
    error = Translated(
        "only one report can go to standard output: give the others a file, as "
        "in --report junit=report.xml");
    return false;
  }
  if (commandLine.dump && commandLine.external.enabled) {
    error = Translated("--external cannot be used with --dump: --dump checks nothing");
    return false;
  }
  return true;
}

namespace {

// Whether a configuration file may set the option; every new action must
// say so here (no default), whether its arguments add up, and, in
// `notFromAFoundFile`, why a file found in the working directory may not
// set it (empty when it may).
bool IsConfigurable(Action action, bool& repeatable, std::string_view& notFromAFoundFile) {
  // Both results are reset first, so the cases below set only what differs and a caller never sees
  // values left from an earlier option.
  repeatable = false;
  notFromAFoundFile = {};
  switch (action) {
    case Action::kBoxes:
    case Action::kDepth:
    case Action::kDirectoryFile:
    case Action::kYes:
    case Action::kFormat:
    case Action::kOrphans:
    case Action::kQuiet:
    case Action::kJobs:
    case Action::kWeb:
    case Action::kRootDir:
    case Action::kDump:
    case Action::kNoFragments:
    case Action::kFragmentsAreErrors:
    case Action::kExternal:
    case Action::kMaxConnections:
    case Action::kMaxPerHost:
    case Action::kTimeout:
    case Action::kMaxRetryWait:
    case Action::kAccept:
    case Action::kExcludePrivate:
    case Action::kUserAgent:
    case Action::kIncludeExternal:
    case Action::kCacheMaxAge:
    case Action::kSummary:
    case Action::kGroupBy:
    case Action::kColour:
      return true;
    case Action::kOutput:
    case Action::kCache:
      // The answer is still true: the key is valid in a file that the user names. The reason
      // travels with it, so that whoever reads a file found in the working directory can refuse
      // the key and say why.
      notFromAFoundFile = MessageToTranslate("names a file that the run writes");
      return true;
    case Action::kReport:
      repeatable = true;
      notFromAFoundFile = "names a file that the run writes";
      return true;
    case Action::kHeader:
      repeatable = true;
      notFromAFoundFile = MessageToTranslate("gives a header that the run sends to servers");
      return true;
    case Action::kHeaderHost:
      notFromAFoundFile = MessageToTranslate("names the servers that the run's headers go to");
      return true;
    case Action::kSiteUrl:
      return true;
    case Action::kExclude:
    case Action::kExcludePath:
    case Action::kIndexFile:
    case Action::kFallbackExtension:
    case Action::kRemap:
      repeatable = true;
      return true;
    // These say what to do or where to read, not how to check: print something and exit, choose
    // the configuration file itself, or name the documents. Keys leaves them out of the table.
    case Action::kHelp:
    case Action::kVersion:
    case Action::kFilesFrom:  // what to check is the command line's
    case Action::kSitemap:
    case Action::kConfig:
    case Action::kNoConfig:
    case Action::kPrintConfig:
      return false;
  }
  // Not reached with a named enumerator, since each case above returns. It stands outside the
  // switch instead of in a default, so that a compiler can still warn of an action without a case.
  return false;
}

constexpr std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The keys of a configuration file, made once from the table of options.
struct OptionKeys {
  // Sized for the whole table, since the number of configurable options is only known after asking
  // for each. Only the first `count` entries are filled; the rest must not be read as keys.
  std::array<OptionKey, kOptionCount> keys;
  std::size_t count = 0;
};

// Built at the first call, which C++ makes safe for several threads, and kept until the program
// ends. The span that ConfigurableOptions returns points into it and thus stays valid.
const OptionKeys& Keys() {
  static const OptionKeys table = [] {
    OptionKeys made;
    for (const CommandLineOption& option : kOptions) {
      bool repeatable = false;
      std::string_view notFromAFoundFile;
      if (IsConfigurable(option.action, repeatable, notFromAFoundFile))
        made.keys[made.count++] = {option.longName, option.argument, repeatable, notFromAFoundFile};
    }
    return made;
  }();
  return table;
}

// Appends `text` from `column` on, wrapped at 79 columns, every further
// line indented by `indent`.
void AppendWrapped(std::string& out, std::string_view text, std::size_t indent,
                   std::size_t column) {
  // `column` is where the caller's text already stands, and equal to `indent` it means that the
  // line is still empty. Text is divided at blanks only, so a line feed inside it would not be
  // noticed and would upset the count.
  constexpr std::size_t kWidth = 79;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view word = text.substr(start, end - start);
    std::size_t width = 0;  // in characters: UTF-8 continuation bytes take no column
    // Counts the bytes that do not have the form 10xxxxxx, which gives one for each UTF-8
    // character: "ř" is two bytes but one column. Counting bytes would wrap translated help too
    // early.
    for (char c : word)
      width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The 1 is for the blank before the word: at column 70 a word of 8 characters ends at 79 and
    // stays, one of 9 moves to the next line. A line without a word yet is never broken, so a word
    // longer than the line is printed as it is instead of leaving an empty line.
    if (column > indent && column + 1 + width > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += width;
    // Steps over the blank. After the last word this is one past the end of the text, which is why
    // the loop tests with "less than".
    start = end + 1;
  }
  out += '\n';
}

}  // namespace

bool ParseArguments(std::span<const std::string> args, CommandLine& commandLine,
                    std::string& error) {
  // Set before any word is read, so that --user-agent can replace it. It also overwrites what the
  // CommandLine held, so a user agent applied through ApplyOption before this call would be lost.
  commandLine.external.check.userAgent = "zarvinek-check/" ZARVINEK_VERSION;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Options and FILEs may be mixed until "--" is met. A lone "-" and an empty word are too short
    // to be options and count as FILEs.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      commandLine.files.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // The argument of an option that takes one: what follows it in the
    // same word, or else the next word, whatever it begins with.
    auto takeArgument = [&](const CommandLineOption& option, std::string_view shown,
                            std::optional<std::string> attached) {
      // An attached value that is empty is not the same as none: "--output=" passes an empty text
      // on to Apply, while "--output" takes the next word.
      if (!attached) {
        if (i + 1 == args.size()) {
          error = TranslatedText("option '%s' needs an argument: %s", {shown, option.argument});
          return false;
        }
        // Moves the index of the outer loop, so that the word used as the argument is not read
        // again as an option or a FILE. In "-o --web" the file is thus named "--web", and web mode
        // stays off.
        attached = args[++i];
      }
      return Apply(option, *attached, commandLine, error);
    };
    if (word[1] == '-') {
      // The first '=' ends the name, so "--report=junit=out.xml" is the option report with the
      // argument "junit=out.xml". Without one, `equals` is npos, and the length npos - 2 is still
      // so large that substr takes the rest of the word. The subtraction cannot wrap, as the word
      // begins with two dashes.
      std::size_t equals = word.find('=');
      std::string_view name = std::string_view(word).substr(2, equals - 2);
      const CommandLineOption* option = FindLong(name, error);
      if (option == nullptr)
        return false;
      // Messages show the full name even when the user typed a shortened one.
      std::string shown = "--" + std::string(option->longName);
      std::optional<std::string> attached;
      if (equals != std::string::npos)
        attached = word.substr(equals + 1);
      if (option->argument.empty()) {
        if (attached) {
          error = TranslatedText("option '%s' takes no argument", {shown});
          return false;
        }
        // The result can be ignored because the options without an argument have nothing that
        // Apply could refuse. If a new one can fail, its result has to be returned here and in the
        // loop over short options.
        Apply(*option, {}, commandLine, error);
      } else if (!takeArgument(*option, shown, attached)) {
        return false;
      }
      continue;
    }
    // Short options, one or several in one word ("-qo FILE", "-qoFILE"):
    // each letter an option, up to one that takes an argument.
    for (std::size_t at = 1; at < word.size(); ++at) {
      const CommandLineOption* option = FindShort(word[at]);
      std::string shown = std::string("-") + word[at];
      if (option == nullptr) {
        error = TranslatedText("unknown option '%s'", {shown});
        return false;
      }
      if (option->argument.empty()) {
        Apply(*option, {}, commandLine, error);
        continue;
      }
      std::optional<std::string> attached;
      // All that follows the letter in the same word is its argument, with no '=' taken off:
      // "-qj4" is quiet with 4 jobs, while "-j=4" passes "=4", which ParseCount refuses.
      if (at + 1 < word.size())
        attached = word.substr(at + 1);
      if (!takeArgument(*option, shown, attached))
        return false;
      // The rest of the word has been used as the argument, or there was no rest, so no further
      // letters may be read as options.
      break;
    }
  }
  return true;
}

bool ParseCommandLine(std::span<const std::string> args, CommandLine& commandLine,
                      std::string& error) {
  // The second check runs only if the words parsed, as a half-filled CommandLine could give a
  // misleading second message in place of the real one.
  return ParseArguments(args, commandLine, error) && CheckModeOptions(commandLine, error);
}

// Hands out the filled part of the table only, in the order of kOptions.
std::span<const OptionKey> ConfigurableOptions() {
  const OptionKeys& table = Keys();
  return std::span<const OptionKey>(table.keys.data(), table.count);
}

// Sets one option by its whole long name; shortened names are not taken here. It neither asks
// IsConfigurable nor looks at the argument of an option that takes none, so the caller has to
// choose the key and must not call it for a switch that is to stay off. A single value replaces
// the earlier one whatever its source, which leaves it to the caller to decide which source wins.
bool ApplyOption(std::string_view name, const std::string& argument, std::string source,
                 CommandLine& commandLine, std::string& error) {
  for (const CommandLineOption& option : kOptions) {
    if (option.longName != name)
      continue;
    if (!Apply(option, argument, commandLine, error))
      return false;
    // Apply has just added the entry at the back. When it fails, this line is skipped and the
    // entry keeps the empty source of the command line, so the CommandLine should not be used
    // after a failure.
    commandLine.settings.back().source = std::move(source);
    return true;
  }
  error = TranslatedText("unknown option '--%s'", {name});
  return false;
}

// For "depth" this gives two boxes, those for following links and for the depth limit. A name that
// is unknown, or an option that stands for no box, gives an empty list and no error.
std::vector<int> BoxesOfOption(std::string_view name) {
  std::vector<int> boxes;
  for (const CommandLineOption& option : kOptions) {
    if (option.longName != name)
      continue;
    for (int box : option.boxes) {
      if (box != 0)
        boxes.push_back(box);
    }
  }
  return boxes;
}

// The groups of --help, each option by its long name, in the order shown.
struct HelpGroup {
  const char* title;  // marked for the catalogue, translated when shown
  std::vector<std::string_view> options;
};

// A name that fits no option is passed over silently, and the option meant by it then appears
// under "Other options:". As this vector is filled at program start, UsageText should not be
// called while other static objects are still being set up.
const std::vector<HelpGroup> kHelpGroups = {
    {MessageToTranslate("What to check"),
     {"files-from", "follow", "depth", "directory-file", "root-links", "case-sensitive", "yes",
      "jobs"}},
    {MessageToTranslate("What to list"),
     {"stats", "list-files", "show-depth", "show-unchecked", "show-ok", "show-already", "show-same",
      "show-all", "quiet"}},
    {MessageToTranslate("Web mode"),
     {"web", "root-dir", "index-file", "fallback-extension", "site-url", "sitemap", "remap",
      "exclude", "exclude-path", "no-fragments", "fragments-are-errors", "summary", "group-by",
      "color", "dump"}},
    {MessageToTranslate("External links (with --web)"),
     {"external", "include-external", "max-connections", "max-per-host", "timeout",
      "max-retry-wait", "accept", "exclude-private", "user-agent", "header", "header-host", "cache",
      "cache-max-age"}},
    {MessageToTranslate("Reports"), {"output", "format", "report", "orphans"}},
    {MessageToTranslate("Configuration"),
     {"config", "no-config", "print-config", "help", "version"}},
};

std::string UsageText() {
  std::string text = Translated(
      "Usage: zarvinek-check [OPTION]... FILE...\n"
      "Checks the links in local HTML files: every FILE, and with --follow the\n"
      "documents that their links lead to, depth first. Each FILE is checked as the\n"
      "window's \"Přidat soubor…\" adds it.\n"
      "\n"
      "Every link gets one verdict, printed as a line\n"
      "  [DEPTH]MARKER DOCUMENT (LINE): LINK\n"
      "where MARKER is one of\n"
      "  *  the target opens\n"
      "  !  the target cannot be opened (always listed; the others on request)\n"
      "  #  the link points into the same document\n"
      "  :  the link holds a colon (a scheme such as mailto:) and is not tested\n"
      "  @  the target was already met in this run\n"
      "\n"
      "Most options of the first two groups stand for a box of the window;\n"
      "zarvinek-check(1) says which.\n");
  // Meanings start at this column, both beside the names and on the lines that follow.
  // AppendWrapped gets it as indent and as column, so the first word is set without a blank before
  // it.
  constexpr std::size_t kMeaningColumn = 26;
  // One mark for each entry of kOptions, by its index. It keeps an option named in two groups from
  // being printed twice, and shows at the end which ones no group has named.
  std::vector<bool> listed(kOptionCount, false);
  auto append = [&](const CommandLineOption& option) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) wrongly about
    // `"literal" + std::string(...)` at -O2 and above.
    std::string names = "      ";
    // Both beginnings are six characters wide, so the long names line up whether or not there is a
    // short one.
    if (option.shortName != 0) {
      names = "  -";
      names += option.shortName;
      names += ", ";
    }
    names += "--";
    names += option.longName;
    if (!option.argument.empty()) {
      names += ' ';
      names += option.argument;
    }
    text += names;
    std::size_t column = names.size();
    // At least two blanks must separate the names from their meaning. "  -j, --jobs N" is 14 wide
    // and gets 12 blanks; "      --fragments-are-errors" is 28 wide, so its meaning starts on a
    // line of its own, after 26 blanks.
    if (column + 2 > kMeaningColumn) {
      text += '\n';
      column = 0;
    }
    text.append(kMeaningColumn - column, ' ');
    AppendWrapped(text, Translated(option.meaning), kMeaningColumn, kMeaningColumn);
  };
  for (const HelpGroup& group : kHelpGroups) {
    text.append("\n").append(Translated(group.title)).append(":\n");
    for (std::string_view name : group.options) {
      for (std::size_t i = 0; i < kOptionCount; ++i) {
        if (kOptions[i].longName == name && !listed[i]) {
          listed[i] = true;
          append(kOptions[i]);
        }
      }
    }
  }
  // An option that no group names yet is still listed.
  bool others = false;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (listed[i])
      continue;
    // The heading is written with the first option that is left over, so it does not appear when
    // the groups name them all.
    if (!others)
      text.append("\n").append(Translated("Other options:")).append("\n");
    others = true;
    append(kOptions[i]);
  }
  text += '\n';
  text += Translated(
      "A long option may be shortened to a beginning that no other option has; short\n"
      "options may share a word (-qo FILE); '--' ends the options.\n"
      "\n"
      "Messages go to standard error: a document that cannot be opened is reported\n"
      "and the check goes on. When standard error is a terminal, a status line there\n"
      "shows how far the run has got (unless --quiet), and is erased at the end.\n"
      "\n"
      "In the json and sarif reports texts are the bytes that the run holds; a byte\n"
      "that is not part of valid UTF-8 is written as the escape \\udcXX (U+DC80 plus\n"
      "the byte, as Python's \"surrogateescape\" reads it), so that nothing is lost.\n"
      "A broken link whose file exists under another case of a-z gets a \"hint\".\n"
      "\n"
      "Exit status:\n"
      "  0  every document opened and no link is broken\n"
      "  1  a link is broken ('!') or a document could not be opened\n"
      "  2  a usage error, nothing to check, or an output that cannot be written\n");
  return text;
}

}  // namespace zarvinek
