// The command line of zarvinek-check: its options, each standing for a box
// of the window, and their parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/broken_summary.h"
#include "cli/external_links.h"
#include "cli/terminal_colour.h"
#include "engine/web/pattern_set.h"
#include "engine/web/url_remap.h"

namespace zarvinek {

/// The form of what zarvinek-check writes to standard output, or of a
/// report of --report.
enum class ReportFormat { kText, kJson, kSarif, kGithub, kMarkdown, kJunit, kHtml };

/// --report FORMAT[=FILE]: a report beside the result lines, to FILE or,
/// without it, to standard output in place of the result lines.
struct ReportRequest {
  ReportFormat format;
  std::optional<std::string> path;
};

/// One option as it was given: by its long name, with its argument (empty
/// for an option that takes none), and where it was given.
struct OptionSetting {
  std::string name;
  std::string argument;
  /// Empty for the command line; "FILE:LINE" for a configuration file.
  std::string source;
};

/// What the command line asks for.
struct CommandLine {
  /// The option boxes (100 to 111) that the options check.
  std::set<int> checkedBoxes;
  /// The depth field; read only when box 101 is checked.
  std::string depthText;
  /// The file for links that name a directory, as given; empty for none.
  std::string directoryFilePath;
  /// -o: where to write the result lines as well.
  std::optional<std::string> outputPath;
  /// --yes: check the directory file when no FILE is given.
  bool yes = false;
  /// --format: the result lines (and statistics) as text, JSON Lines or SARIF.
  ReportFormat format = ReportFormat::kText;
  /// --report, in the order given.
  std::vector<ReportRequest> reports;
  /// --quiet: no progress line on a terminal.
  bool quiet = false;
  /// --jobs: the threads of the run; 0 for the default (kJobsAsTheRunFinds).
  unsigned jobs = 0;
  /// --orphans: the directory whose files the run never met are listed.
  std::optional<std::string> orphansDirectory;
  bool help = false;
  bool version = false;
  /// --config FILE: the configuration file instead of ./zarvinek.toml;
  /// --no-config: none; --print-config: show the settings and exit.
  std::optional<std::string> configPath;
  bool noConfig = false;
  bool printConfig = false;
  /// Every option applied, in the order applied: those of the command line,
  /// then those that the configuration file added.
  std::vector<OptionSetting> settings;
  /// --web: web mode, and its options --root-dir, --index-file (each in
  /// the order given) and --dump.
  bool web = false;
  std::optional<std::string> rootDirectory;
  std::vector<std::string> indexFiles;
  bool dump = false;
  /// --fallback-extension (without the '.', in the order given), --site-url
  /// and --remap (compiled as they are given, in order).
  std::vector<std::string> fallbackExtensions;
  std::optional<std::string> siteUrl;
  web::UrlRemaps remaps;
  /// --external and the options that go with it.
  ExternalSettings external;
  /// Where each of `external.check.hostRules` was set: "FILE:LINE" of the
  /// configuration file's [hosts."..."] table.
  std::vector<std::string> hostSources;
  /// --no-fragments, --fragments-are-errors; --exclude and --exclude-path,
  /// their patterns compiled as they are given.
  bool noFragments = false;
  bool fragmentsAreErrors = false;
  /// --summary, --group-by and --color.
  SummaryWhen summary = SummaryWhen::kAuto;
  GroupBy groupBy = GroupBy::kNone;
  ColourMode colour = ColourMode::kAuto;
  web::PatternSet excludeLinks;
  web::PatternSet excludePaths;
  /// The long name of every option given, for the checks of each mode.
  std::set<std::string> optionsGiven;
  /// The documents to check, in the order given ("-" for those that
  /// standard input names, until ExpandFileLists).
  std::vector<std::string> files;
  /// --files-from: the files that name further documents, one a line.
  std::vector<std::string> fileLists;
  /// --sitemap: sitemaps whose pages are checked too.
  std::vector<std::string> sitemaps;
};

/// Parses `args` (the program name not included) as getopt_long does:
/// options and FILEs may come in any order, "--" ends the options and "-"
/// is a FILE. A long option may be shortened to any beginning that only it
/// has (--fol for --follow), and its argument either follows '=' or is the
/// next word. Short options may share a word (-qh); one that takes an
/// argument takes the rest of the word (-oFILE, -qoFILE) or else the next
/// word (-qo FILE). Returns false with `error` set (a sentence without the
/// program's name) for an unknown or ambiguous option, a missing argument,
/// an argument given to an option that takes none, or an unknown --format;
/// also for an option of the other mode (--root-dir without --web,
/// --show-already with it), a --depth out of range (with --web, also one
/// that is not a whole number), and an option of --external without it or an argument that it
/// does not take (the error never quotes the value of a --header).
bool ParseCommandLine(std::span<const std::string> args, CommandLine& commandLine,
                      std::string& error);

/// ParseCommandLine without its checks of the options of each mode, for a
/// caller that adds the options of a configuration file first and then
/// calls CheckModeOptions.
bool ParseArguments(std::span<const std::string> args, CommandLine& commandLine,
                    std::string& error);
bool CheckModeOptions(const CommandLine& commandLine, std::string& error);

/// The depth limit of web mode for a --depth text that CheckModeOptions
/// took: -1 (also for 65535) when there is none.
std::int64_t WebDepthLimit(std::string_view depthText);

/// An option that a configuration file may set, under its long name.
struct OptionKey {
  std::string_view name;
  /// What the option's argument stands for ("DIR"); empty when it takes none.
  std::string_view argument;
  /// Given more than once, each argument counts (--index-file); otherwise
  /// the last one does.
  bool repeatable;
  /// Empty when any configuration file may set the option; otherwise why a
  /// zarvinek.toml that the run only found in the working directory may
  /// not ("names a file that the run writes"): whoever prepared that
  /// directory must not choose what the run overwrites or tells servers.
  std::string_view notFromAFoundFile;
};

/// The options that a configuration file may set, in the order of --help:
/// every long option but those about the program itself rather than a run
/// (--help, --version) and those about the configuration file.
std::span<const OptionKey> ConfigurableOptions();

/// Applies the option of long name `name` (one of ConfigurableOptions) as
/// if given with `argument` (ignored for an option that takes none), and
/// records it as given at `source`. False with `error` set when the
/// argument is not one the option takes.
bool ApplyOption(std::string_view name, const std::string& argument, std::string source,
                 CommandLine& commandLine, std::string& error);

/// The option boxes (100 to 111) that the option of long name `name`
/// checks; empty for an option that checks none.
std::vector<int> BoxesOfOption(std::string_view name);

/// The text of --help, in UTF-8: every option with its meaning and the box
/// of the window that it stands for.
std::string UsageText();

}  // namespace zarvinek
