/*
 * Feeds argument vectors to ParseCommandLine and compares what it leaves in CommandLine, or the
 * exact text it leaves in error. Where a test is a table, each row runs on a CommandLine and an
 * error string of its own, so no row sees what an earlier one set. Rewording a message in the
 * parser breaks the tables of refusals. The last test parses nothing: it reads the manual page
 * sources and holds them against kOptionBoxes, so an option's flag, its caption and both pages
 * have to change together.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/option_boxes.h"

namespace zarvinek {
namespace {

using Args = std::vector<std::string>;

// Compares the whole set, so an option fails both when it misses a box and when it checks one too
// many. --depth has to yield 100 as well as 101, because in the window box 101 is enabled only
// while box 100 is checked. --show-all yields 108 to 111 and leaves 107 alone.
TEST(CommandLineTest, OptionsCheckTheirBoxes) {
  struct Case {
    Args args;
    std::set<int> boxes;
  } cases[] = {
      {{"--follow"}, {100}},
      {{"--depth", "3"}, {100, 101}},
      {{"--directory-file", "d/index.htm"}, {102}},
      {{"--root-links"}, {103}},
      {{"--case-sensitive"}, {104}},
      {{"--stats"}, {105}},
      {{"--list-files"}, {106}},
      {{"--show-depth"}, {107}},
      {{"--show-unchecked"}, {108}},
      {{"--show-ok"}, {109}},
      {{"--show-already"}, {110}},
      {{"--show-same"}, {111}},
      {{"--show-all"}, {108, 109, 110, 111}},
      {{"--yes", "-o", "out.txt"}, {}},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.checkedBoxes, c.boxes) << c.args[0];
  }
}

// The output is optional so that a row can tell no -o ({}) from an empty name: --output= yields
// "", not an unset value. An option that needs an argument takes the next word whatever it looks
// like, so -o -q names an output file -q, and --depth -1 is a value. Files keep their order around
// options.
TEST(CommandLineTest, ArgumentsAndFiles) {
  struct Case {
    Args args;
    std::string depthText;
    std::string directoryFile;
    std::optional<std::string> output;
    std::vector<std::string> files;
  } cases[] = {
      {{"--depth=2", "a.htm"}, "2", "", {}, {"a.htm"}},
      {{"--depth", "-1", "a.htm"}, "-1", "", {}, {"a.htm"}},
      {{"--directory-file=d/i.htm"}, "", "d/i.htm", {}, {}},
      {{"-o", "out.txt", "a.htm"}, "", "", "out.txt", {"a.htm"}},
      {{"-oout.txt"}, "", "", "out.txt", {}},
      {{"--output=", "a.htm"}, "", "", "", {"a.htm"}},
      {{"a.htm", "--follow", "b.htm"}, "", "", {}, {"a.htm", "b.htm"}},
      {{"a.htm", "--", "--follow", "-o"}, "", "", {}, {"a.htm", "--follow", "-o"}},
      {{"-"}, "", "", {}, {"-"}},
      // As getopt_long reads them: short options together, the argument in
      // the same word or the next, a long option by a beginning of its own.
      {{"-qo", "out.txt", "a.htm"}, "", "", "out.txt", {"a.htm"}},
      {{"-qoout.txt", "-hq"}, "", "", "out.txt", {}},
      {{"-o", "-q", "a.htm"}, "", "", "-q", {"a.htm"}},
      {{"--dep", "3", "--directory=d/i.htm", "--out", "-"}, "3", "d/i.htm", "-", {}},
      {{"--", "-"}, "", "", {}, {"-"}},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.depthText, c.depthText) << c.args[0];
    EXPECT_EQ(commandLine.directoryFilePath, c.directoryFile) << c.args[0];
    EXPECT_EQ(commandLine.outputPath, c.output) << c.args[0];
    EXPECT_EQ(commandLine.files, c.files) << c.args[0];
  }
}

// Repeated options are no error, the last one counts: --format=sarif --format=text gives text, and
// -qj4 --jobs=1024 gives 1024 jobs. The orphans directory is kept as typed, with ./ and the
// trailing slash.
TEST(CommandLineTest, ReportOptions) {
  struct Case {
    Args args;
    ReportFormat format;
    std::optional<std::string> orphans;
    bool quiet;
    unsigned jobs = 0;  // 0: every core
  } cases[] = {
      {{"a.htm"}, ReportFormat::kText, {}, false},
      {{"--format", "json"}, ReportFormat::kJson, {}, false},
      {{"--format=sarif", "--format=text"}, ReportFormat::kText, {}, false},
      {{"--format=sarif", "--orphans", "site"}, ReportFormat::kSarif, "site", false},
      {{"--orphans=./site/", "-q"}, ReportFormat::kText, "./site/", true},
      {{"--quiet"}, ReportFormat::kText, {}, true},
      {{"--jobs", "1"}, ReportFormat::kText, {}, false, 1},
      {{"-qj4", "--jobs=1024"}, ReportFormat::kText, {}, true, 1024},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.format, c.format) << c.args[0];
    EXPECT_EQ(commandLine.orphansDirectory, c.orphans) << c.args[0];
    EXPECT_EQ(commandLine.quiet, c.quiet) << c.args[0];
    EXPECT_EQ(commandLine.jobs, c.jobs) << c.args[0];
  }
}

// An unknown option is named without its value (--bogus=1), a known one by its full name
// (--sta=yes is reported as --stats), and in -hv only the unknown -v is blamed. --follow-links
// fails because an abbreviation may be shorter than the option but not longer.
TEST(CommandLineTest, Refusals) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hv"}, "unknown option '-v'"},
      {{"-qx"}, "unknown option '-x'"},
      {{"--show"},
       "option '--show' is ambiguous; it may be: '--show-depth' '--show-unchecked' "
       "'--show-ok' '--show-already' '--show-same' '--show-all'"},
      {{"--follow-links"}, "unknown option '--follow-links'"},
      {{"--"}, ""},
      {{"a.htm", "--depth"}, "option '--depth' needs an argument: TEXT"},
      {{"-o"}, "option '-o' needs an argument: FILE"},
      {{"--directory-file"}, "option '--directory-file' needs an argument: PATH"},
      {{"--stats=yes"}, "option '--stats' takes no argument"},
      {{"--sta=yes"}, "option '--stats' takes no argument"},
      {{"-qo"}, "option '-o' needs an argument: FILE"},
      {{"--format", "JSON"},
       "unknown format 'JSON': use text, json, sarif, github, markdown, junit or html"},
      {{"--format="}, "unknown format '': use text, json, sarif, github, markdown, junit or html"},
      {{"--orphans"}, "option '--orphans' needs an argument: DIR"},
      {{"--jobs", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"-j", "1025"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"--jobs=all"}, "--jobs takes a whole number from 1 to 1024, not 'all'"},
      {{"--jobs"}, "option '--jobs' needs an argument: N"},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    // The {"--"} row has no error text and so expects success: a command line without files passes
    // the parser.
    EXPECT_EQ(ParseCommandLine(c.args, commandLine, error), c.error.empty()) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

// --index-file adds a name at each use, in the order given, unlike --format and --jobs, where the
// last one replaces the earlier.
TEST(CommandLineTest, WebModeOptions) {
  CommandLine commandLine;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(Args{"--web", "--root-dir=public", "--index-file", "a.htm",
                                    "--index-file=b.html", "--dump", "--depth", "12", "public"},
                               commandLine, error))
      << error;
  EXPECT_TRUE(commandLine.web);
  EXPECT_EQ(commandLine.rootDirectory, "public");
  EXPECT_EQ(commandLine.indexFiles, (std::vector<std::string>{"a.htm", "b.html"}));
  EXPECT_TRUE(commandLine.dump);
  EXPECT_EQ(commandLine.depthText, "12");
  // --show-all lists every verdict there is; it names no '@' of its own.
  CommandLine showAll;
  EXPECT_TRUE(ParseCommandLine(Args{"--show-all", "--web", "a.html"}, showAll, error)) << error;
}

// In the --directory-file row --web comes last, so the clash can be judged only once the whole
// line is read. A file name for --index-file is checked even with --web: empty or with a slash, it
// is refused.
TEST(CommandLineTest, OptionsOfTheOtherMode) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{"--root-dir", "d"}, "--root-dir belongs to web mode: add --web"},
      {{"--index-file=i.htm"}, "--index-file belongs to web mode: add --web"},
      {{"--dump"}, "--dump belongs to web mode: add --web"},
      {{"--web", "--show-already"},
       "--show-already cannot be used with --web: in web mode every link gets its own verdict, "
       "and none is '@'"},
      {{"--directory-file", "i.htm", "--web"},
       "--directory-file cannot be used with --web: in web mode --index-file NAME names a "
       "directory's page"},
      {{"--web", "--root-links"},
       "--root-links cannot be used with --web: in web mode links from '/' are checked against "
       "--root-dir DIR"},
      {{"--web", "--yes"},
       "--yes cannot be used with --web: in web mode there is no directory file to check"},
      {{"--web", "--index-file=a/b.htm"}, "--index-file takes a file name without '/': 'a/b.htm'"},
      {{"--web", "--index-file="}, "--index-file takes a file name without '/': ''"},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, commandLine, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

// Both modes take the same depths: 0 to 32767 levels, and -1 (or 65535,
// which the window's 16-bit depth field reads as -1) for no limit. Web
// mode takes the number alone; the other mode reads the text's leading
// number, as the window reads its field, but a text that begins with no
// number is refused in both.
TEST(CommandLineTest, BothModesTakeTheSameDepths) {
  // Both texts stop after an opening quote; the comparison below adds the depth as typed and the
  // closing quote.
  const std::string range = "--depth takes a number from 0 to 32767, or -1 for no limit, not '";
  const std::string notWhole =
      "--depth with --web takes a whole number (0 checks the FILEs alone, -1 sets no "
      "limit), not '";
  // The error columns hold the keys "range" and "whole", not messages. In web mode the form of the
  // text comes before its value: 70000x is "whole" there, while the other mode reads 70000 from it
  // and finds it out of range.
  struct Case {
    const char* depth;
    const char* webError;    // nullptr: taken
    const char* otherError;  // nullptr: taken
  } cases[] = {
      {"0", nullptr, nullptr},
      {"3", nullptr, nullptr},
      {"007", nullptr, nullptr},
      {"32767", nullptr, nullptr},
      {"-1", nullptr, nullptr},
      {"65535", nullptr, nullptr},
      {"32768", "range", "range"},
      {"65534", "range", "range"},
      {"65536", "range", "range"},
      {"70000", "range", "range"},
      {"999999999999999999", "range", "range"},
      {"99999999999999999999999999", "range", "range"},
      {"-2", "range", "range"},
      {"-32768", "range", "range"},
      {"-99999999999999999999", "range", "range"},
      {"", "whole", "range"},
      {"abc", "whole", "range"},
      {" ", "whole", "range"},
      {"-", "whole", "range"},
      {"+", "whole", "range"},
      {"x2", "whole", "range"},
      {"- 2", "whole", "range"},
      {"+2", "whole", nullptr},
      {"2x", "whole", nullptr},
      {" 2", "whole", nullptr},
      {"1.5", "whole", nullptr},
      {"-0", nullptr, nullptr},
      {"65535x", "whole", nullptr},
      {"70000x", "whole", "range"},
      {" -2 levels", "whole", "range"},
  };
  for (const Case& c : cases) {
    for (bool web : {true, false}) {
      const char* expected = web ? c.webError : c.otherError;
      // The depth is a word of its own, so the empty text and those that begin with '-' must be
      // taken as the argument of --depth.
      Args args{"--depth", c.depth, "a.html"};
      if (web)
        args.insert(args.begin(), "--web");
      CommandLine commandLine;
      std::string error;
      EXPECT_EQ(ParseCommandLine(args, commandLine, error), expected == nullptr)
          << "web " << web << " '" << c.depth << "': " << error;
      if (expected != nullptr) {
        // Made a std::string because == between two char pointers would compare addresses.
        EXPECT_EQ(error, (std::string(expected) == "range" ? range : notWhole) + c.depth + "'")
            << "web " << web;
      }
    }
  }
}

// getline drops the line ends, and a page that cannot be opened gives an empty vector, which is
// why the caller asserts that there are lines before it searches.
std::vector<std::string> ManualPageLines(const std::string& name) {
  std::ifstream page(std::string(ZARVINEK_SOURCE_DIR) + "/packaging/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(page, line);)
    lines.push_back(line);
  return lines;
}

// Each manual page names a box by its caption and the option beside it:
// zarvinek-check's page the option and then "[caption]", the window's the
// caption and then "[--option]".
TEST(CommandLineTest, ManualPagesPairEveryBoxWithItsOption) {
  std::vector<std::string> checkPage = ManualPageLines("zarvinek-check.1.in");
  std::vector<std::string> windowPage = ManualPageLines("zarvinek.1.in");
  ASSERT_FALSE(checkPage.empty());
  ASSERT_FALSE(windowPage.empty());
  // Gives the index of the first line that holds the text, or lines.size() when none does, so the
  // result must be compared with the size before it is used as an index.
  auto lineHolding = [](const std::vector<std::string>& lines, std::string_view text) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos)
        return i;
    }
    return lines.size();
  };
  for (const OptionBox& box : kOptionBoxes) {
    SCOPED_TRACE(box.caption);
    // The pages write a hyphen as \-, so the flag is escaped the same way: directory-file becomes
    // \-\-directory\-file. box.flag has no leading hyphens of its own.
    std::string flag = "\\-\\-";
    for (char c : box.flag)
      flag += c == '-' ? std::string("\\-") : std::string(1, c);

    std::size_t at = lineHolding(checkPage, "[" + std::string(box.caption));
    ASSERT_LT(at, checkPage.size()) << "zarvinek-check.1 lacks the caption";
    ASSERT_GT(at, 0u);
    // ".B \-\-follow", or ".BI \-\-depth " TEXT"": the whole option.
    std::string option = checkPage[at - 1] + " ";
    // The space after the flag keeps it from matching the start of a longer one; the space
    // appended to the line lets a flag at its end match too.
    EXPECT_NE(option.find(flag + " "), std::string::npos) << option;

    at = lineHolding(windowPage, box.caption);
    // at + 1 covers two cases: a caption that was not found, where at is the size, and one on the
    // last line with nothing after it.
    ASSERT_LT(at + 1, windowPage.size()) << "zarvinek.1 lacks the caption";
    EXPECT_NE(windowPage[at + 1].find("[\\fB" + flag + "\\fP"), std::string::npos)
        << windowPage[at + 1];
  }
}

}  // namespace
}  // namespace zarvinek
