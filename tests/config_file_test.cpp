/*
 * Tests how settings from a TOML configuration file are merged into an already parsed command
 * line, and how the check command reports, prints or refuses them. The smaller tests go through
 * two helpers that parse arguments, apply the file and hand back the merged command line, the path
 * read and the error text. The others run the whole command with string streams and compare exit
 * status and output. Files live in an in-memory file system, so the file that the working
 * directory would offer is the one a test added. Whether that file was found there or named with
 * --config decides which keys it may set, so tests choose between the two deliberately.
 */
#include "cli/config_file.h"

#include <gtest/gtest.h>

#include "platform/system_resources.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "engine/option_boxes.h"
#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

// The command line `args`, then the configuration file that it names.
struct Configured {
  // The result of applying the file alone; a failed parse of the arguments shows up as a test
  // failure instead.
  bool ok = false;
  CommandLine commandLine;
  // Path of the file that was applied, as it was named; empty when none was read, which is no
  // error.
  std::string read;
  // Filled by either step, so a test that expects a refusal compares this text in full.
  std::string error;
};

// Parses first, because the parsed line says which file to read and which options it already gave.
// Takes the file system by reference so that a test can call it repeatedly and change the files in
// between.
Configured Configure(MemoryFileSystem& files, std::vector<std::string> args) {
  Configured result;
  EXPECT_TRUE(ParseCommandLine(args, result.commandLine, result.error)) << result.error;
  result.ok = ApplyConfigFile(result.commandLine, files, result.read, result.error);
  return result;
}

// Without `args` the file is one found in the working directory; with --config among them the same
// file counts as named, and may set more keys.
Configured ConfigureWith(std::string_view toml, std::vector<std::string> args = {}) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", toml);
  return Configure(files, std::move(args));
}

TEST(ConfigFileTest, EachKeyIsTheLongOptionOfTheSameName) {
  Configured c = ConfigureWith(
      "# the site's checks\n"
      "follow = true\n"
      "depth = 3\n"
      "show-all = true\n"
      "stats = false\n"
      "format = \"sarif\"\n"
      "output = 'report.sarif'\n"
      "quiet = true\n",
      {"--config", "zarvinek.toml"});
  // The file is named with --config because it sets output, which a file found by itself may not.
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.read, "zarvinek.toml");
  const CommandLine& line = c.commandLine;
  // follow and depth give one box each, show-all stands for the other four, and stats = false adds
  // none.
  EXPECT_EQ(line.checkedBoxes, (std::set<int>{kBoxFollowLinks, kBoxDepthLimit, kBoxUnchecked,
                                              kBoxOk, kBoxAlreadyChecked, kBoxSameDocument}));
  // The file holds the integer 3, but the command line keeps the depth as text, so the number is
  // turned back into its digits.
  EXPECT_EQ(line.depthText, "3");
  EXPECT_EQ(line.format, ReportFormat::kSarif);
  EXPECT_EQ(line.outputPath, "report.sarif");
  EXPECT_TRUE(line.quiet);
}

// Every option that a run takes is a key, with no code of its own: the
// keys are the table of options less the few that are not about a run.
TEST(ConfigFileTest, EveryOptionButTheProgramsOwnIsAKey) {
  // The set holds views, not copies, so the names that ConfigurableOptions() hands out have to
  // stay valid after the loop that collects them.
  std::set<std::string_view> keys;
  for (const OptionKey& key : ConfigurableOptions())
    keys.insert(key.name);
  // Walking the table itself means that a box added later is covered here without a change to this
  // test: if it is no key, this fails and prints its flag.
  for (const OptionBox& box : kOptionBoxes)
    EXPECT_EQ(keys.count(box.flag), 1u) << box.flag;
  for (std::string_view name : {"show-all", "output", "format", "orphans", "quiet", "yes"})
    EXPECT_EQ(keys.count(name), 1u) << name;
  // These choose the configuration or replace the run by an answer, so a file that holds one is
  // told that the key is unknown.
  for (std::string_view name : {"help", "version", "config", "no-config", "print-config"})
    EXPECT_EQ(keys.count(name), 0u) << name;
}

TEST(ConfigFileTest, MistakesAreErrorsNamingFileLineAndKey) {
  struct Case {
    const char* toml;
    // Null where the parser words the message; then just the file and line in front of it are
    // compared.
    const char* error;
  } cases[] = {
      {"follow = true\nfolow = true\n", "zarvinek.toml:2: unknown key 'folow'"},
      {"\n\nhelp = true\n", "zarvinek.toml:3: unknown key 'help'"},
      {"follow = \"yes\"\n", "zarvinek.toml:1: key 'follow' takes true or false, not a text"},
      {"follow = 1\n", "zarvinek.toml:1: key 'follow' takes true or false, not a whole number"},
      {"depth = true\n",
       "zarvinek.toml:1: key 'depth' takes a text or a whole number (TEXT), not true or false"},
      {"depth = 2.5\n",
       "zarvinek.toml:1: key 'depth' takes a text or a whole number (TEXT), not a number with a "
       "fraction"},
      {"format = [\"json\"]\n",
       "zarvinek.toml:1: key 'format' takes a text or a whole number (FORMAT), not an array"},
      {"[follow]\nx = 1\n", "zarvinek.toml:1: key 'follow' takes true or false, not a table"},
      {"\nformat = \"xml\"\n",
       "zarvinek.toml:2: key 'format': unknown format 'xml': use text, json, sarif, github, "
       "markdown, junit or html"},
      {"follow = true\nfollow = false\n", nullptr},  // a syntax error, checked below
      {"follow = true\ndepth = \n", nullptr},
      {"follow = tru\n", nullptr},
  };
  for (const Case& c : cases) {
    // The text is applied as a found file, so a case here must not use a key that is refused for
    // that reason, or the other error would hide the expected one.
    Configured result = ConfigureWith(c.toml);
    EXPECT_FALSE(result.ok) << c.toml;
    if (c.error != nullptr) {
      EXPECT_EQ(result.error, c.error) << c.toml;
    } else {
      // toml++'s own description, after the file and the line.
      std::string line = std::to_string(std::count(c.toml, c.toml + std::strlen(c.toml), '\n'));
      EXPECT_EQ(result.error.rfind("zarvinek.toml:" + line + ": ", 0), 0u) << result.error;
    }
  }
}

TEST(ConfigFileTest, HostTablesSetTheLimitAndTheStatusesOfSomeHosts) {
  Configured c = ConfigureWith(
      "max-per-host = 8\n"
      "[hosts.\"GitHub.com\"]\n"
      "max-per-host = 2\n"
      "accept = \"200..299,429\"\n"
      "[hosts.\"*.example.org\"]\n"
      "accept = \"403\"\n");
  ASSERT_TRUE(c.ok) << c.error;
  const std::vector<web::HostRule>& rules = c.commandLine.external.check.hostRules;
  // The rules keep the order of the tables in the file, which the indexes below rely on.
  ASSERT_EQ(rules.size(), 2u);
  // Written as GitHub.com in the file: patterns are stored in lower case.
  EXPECT_EQ(rules[0].pattern, "github.com");
  EXPECT_EQ(rules[0].settings.maxPerHost, 2);
  EXPECT_EQ(rules[0].settings.accepted->Text(), "200..299,429");
  EXPECT_EQ(rules[1].pattern, "*.example.org");
  // A setting that the table leaves out stays unset; the general limit of 8 is not copied into the
  // rule.
  EXPECT_FALSE(rules[1].settings.maxPerHost);
  EXPECT_EQ(rules[1].settings.accepted->Text(), "403");
  EXPECT_EQ(c.commandLine.external.check.maxPerHost, 8);
  EXPECT_NE(ConfigText(c.commandLine, c.read)
                .find("[hosts.\"github.com\"]  # zarvinek.toml:2\nmax-per-host = 2\n"
                      "accept = \"200..299,429\"\n[hosts.\"*.example.org\"]  # zarvinek.toml:5\n"
                      "accept = \"403\"\n"),
            std::string::npos)
      << ConfigText(c.commandLine, c.read);

  // A bad value or unknown key is reported at its own line, a bad or repeated host at the line of
  // the table's header. In the last case "a.org" and "A.org" are different keys to TOML and clash
  // once they are in lower case, so this check cannot be left to the parser. Unlike depth,
  // max-per-host takes no number written as a text.
  struct Case {
    const char* toml;
    const char* error;
  } mistakes[] = {
      {"hosts = 2\n",
       "zarvinek.toml:1: key 'hosts' takes tables of settings for some hosts "
       "([hosts.\"github.com\"]), not a whole number"},
      {"[hosts]\n\"a.org\" = 2\n",
       "zarvinek.toml:2: the host 'a.org' takes a table of settings (max-per-host, accept, "
       "header), not a whole number"},
      {"[hosts.\"a.org\"]\ntimeout = 2\n",
       "zarvinek.toml:2: unknown key 'timeout' in a host table: it may hold max-per-host, accept "
       "and header"},
      {"[hosts.\"a.org\"]\nmax-per-host = 0\n",
       "zarvinek.toml:2: key 'max-per-host': --max-per-host takes a whole number from 1 to "
       "10000, not '0'"},
      {"[hosts.\"a.org\"]\nmax-per-host = \"2\"\n",
       "zarvinek.toml:2: key 'max-per-host' takes a whole number (N), not a text"},
      {"[hosts.\"a.org\"]\naccept = \"2xx\"\n",
       "zarvinek.toml:2: key 'accept': --accept: '2xx' is no status code (100 to 999) nor range "
       "of them (FROM..TO, e.g. 200..299)"},
      {"[hosts.\"https://a.org\"]\naccept = \"200\"\n",
       "zarvinek.toml:1: 'https://a.org' is no host pattern: write a host name (github.com), "
       "'*.' before one for the names below it (*.github.io) or an IP address ([::1] for IPv6)"},
      {"[hosts.\"a.org\"]\naccept = \"200\"\n[hosts.\"A.org\"]\naccept = \"201\"\n",
       "zarvinek.toml:3: the host 'a.org' has a table already"},
  };
  for (const Case& m : mistakes) {
    Configured result = ConfigureWith(m.toml);
    EXPECT_FALSE(result.ok) << m.toml;
    EXPECT_EQ(result.error, m.error) << m.toml;
  }
}

// A token for one API goes to its host alone; only a file named with
// --config may give it, and --print-config shows its name only.
TEST(ConfigFileTest, HeadersOfAHostTableComeOnlyFromAFileNamedWithConfig) {
  // The same text is applied twice below, named and then found, so that the way the file was
  // chosen is the one difference between the two results.
  const std::string toml =
      "[hosts.\"api.github.com\"]\n"
      "header = ['Authorization: Bearer s3cr3t', 'X-Other: 1']\n";
  Configured named = ConfigureWith(toml, {"--config", "zarvinek.toml"});
  ASSERT_TRUE(named.ok) << named.error;
  const std::vector<web::HostRule>& rules = named.commandLine.external.check.hostRules;
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].settings.headers,
            (std::vector<std::string>{"Authorization: Bearer s3cr3t", "X-Other: 1"}));
  std::string shown = ConfigText(named.commandLine, named.read);
  // The names of the headers stay visible while each value is replaced, so the printed settings
  // can be pasted into a log without the token.
  EXPECT_NE(shown.find("header = [\"Authorization: (not shown)\", \"X-Other: (not shown)\"]"),
            std::string::npos)
      << shown;
  // Looks through the whole output, since the value could also slip out somewhere other than the
  // header line.
  EXPECT_EQ(shown.find("s3cr3t"), std::string::npos);

  Configured found = ConfigureWith(toml);
  EXPECT_FALSE(found.ok);
  EXPECT_EQ(
      found.error,
      "zarvinek.toml:2: key 'header' gives a header that the run sends to servers, which a "
      "zarvinek.toml found in the working directory may not set: name the file with --config");
  // Named with --config so that the check of the header's form is reached; a found file would be
  // refused before that matters. The expected message does not quote the malformed header, which
  // may hold a secret.
  Configured bad = ConfigureWith("[hosts.\"a.org\"]\nheader = 'X-Token s3cr3t'\n",
                                 {"--config", "zarvinek.toml"});
  EXPECT_EQ(bad.error,
            "zarvinek.toml:2: key 'header': --header: a header is written 'Name: value'");
}

TEST(ConfigFileTest, TheCommandLineWinsKeyByKey) {
  Configured c =
      ConfigureWith("format = \"json\"\noutput = \"file.json\"\nshow-ok = true\n",
                    {"--format=text", "--show-same", "--config=zarvinek.toml", "a.html"});
  ASSERT_TRUE(c.ok) << c.error;
  // Both sides give a format, and the command line's text beats the file's json; output is given
  // by the file alone and so is taken from there.
  EXPECT_EQ(c.commandLine.format, ReportFormat::kText);
  EXPECT_EQ(c.commandLine.outputPath, "file.json");
  // Boxes are merged one by one: show-ok comes from the file and show-same from the command line,
  // and neither clears the other.
  EXPECT_EQ(c.commandLine.checkedBoxes, (std::set<int>{kBoxOk, kBoxSameDocument}));
  EXPECT_EQ(c.commandLine.files, std::vector<std::string>{"a.html"});
}

TEST(ConfigFileTest, WhichFileIsRead) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", "stats = true\n");
  files.AddFile("ci/strict.toml", "show-ok = true\n");
  files.AddDirectory("conf.d");

  // With no option about configuration, zarvinek.toml of the working directory is picked up.
  Configured fromWorkingDirectory = Configure(files, {});
  EXPECT_TRUE(fromWorkingDirectory.ok);
  EXPECT_EQ(fromWorkingDirectory.commandLine.checkedBoxes, std::set<int>{kBoxStatistics});

  Configured named = Configure(files, {"--config", "ci/strict.toml"});
  EXPECT_TRUE(named.ok);
  EXPECT_EQ(named.read, "ci/strict.toml");
  // The statistics box is absent: a named file replaces the found one and is not laid over it.
  EXPECT_EQ(named.commandLine.checkedBoxes, std::set<int>{kBoxOk});

  Configured none = Configure(files, {"--no-config"});
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.read, "");
  EXPECT_TRUE(none.commandLine.checkedBoxes.empty());

  // A file that was asked for must be there, unlike the default one, whose absence is accepted at
  // the end of this test.
  Configured missing = Configure(files, {"--config=other.toml"});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "cannot read the configuration file 'other.toml': it does not exist");
  Configured directory = Configure(files, {"--config=conf.d"});
  EXPECT_FALSE(directory.ok);
  EXPECT_EQ(directory.error, "cannot read the configuration file 'conf.d': it is a directory");
  // Configure() expects the parse to succeed, so the contradiction between the two options has to
  // be refused when the file is applied, not earlier.
  EXPECT_FALSE(Configure(files, {"--config=ci/strict.toml", "--no-config"}).ok);

  // No zarvinek.toml in the working directory: nothing is read, no error.
  files.Remove("zarvinek.toml");
  Configured absent = Configure(files, {});
  EXPECT_TRUE(absent.ok);
  EXPECT_EQ(absent.read, "");
}

TEST(ConfigFileTest, PrintConfigShowsEachSettingAndWhereItCameFrom) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml",
                "follow = true\n"
                "stats = false\n"
                "format = \"json\"\n"
                "depth = 3\n"
                "orphans = \"site \\\"old\\\"\"\n");
  std::ostringstream out, err;
  std::vector<std::string> args = {"--print-config", "--format", "sarif", "--show-ok"};
  // No file to check is given, and the status is still clean: printing the settings needs none.
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean) << err.str();
  // The file was found by itself, yet the notice that a normal run writes about it does not appear
  // here.
  EXPECT_EQ(err.str(), "");
  std::string text = out.str();
  for (const std::string& line : std::vector<std::string>{
           "# The configuration file read: zarvinek.toml\n",
           "\nfollow = true  # zarvinek.toml:1\n",
           "\ndepth = 3  # zarvinek.toml:4\n",
           "\nstats = false  # zarvinek.toml:2\n",
           "\nshow-ok = true  # command line\n",
           "\nshow-same = false  # default\n",
           "\nformat = \"sarif\"  # command line\n",
           "\norphans = \"site \\\"old\\\"\"  # zarvinek.toml:5\n",
           "\n# output: none  # default\n",
           "\njobs = " + std::to_string(DefaultJobs()) + "  # default\n",
           "\ntimeout = 20  # default\n",
           "\nmax-connections = 64  # default\n",
           "\nsummary = \"auto\"  # default\n",
           "\nindex-file = [\"index.html\", \"index.htm\"]  # default\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
  }
}

// A box that another option checks is on, whatever its own key says:
// --print-config shows it on, and which option turned it on.
TEST(ConfigFileTest, PrintConfigShowsABoxThatAnotherOptionChecks) {
  // An explicit false loses to the implying option, as depth = 2 with follow = false shows. If the
  // box's own key already says true, that key is named as the source, even when depth is on the
  // command line, as in the last case. show-all leaves show-depth at its default.
  struct Case {
    const char* toml;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {"depth = 2\n", {}, "\nfollow = true  # implied by depth, zarvinek.toml:1\n"},
      {"depth = 2\nfollow = false\n", {}, "\nfollow = true  # implied by depth, zarvinek.toml:1\n"},
      {"", {"--depth", "2"}, "\nfollow = true  # implied by depth, command line\n"},
      {"show-all = true\nshow-ok = false\n",
       {},
       "\nshow-ok = true  # implied by show-all, zarvinek.toml:1\n"},
      {"", {"--show-all"}, "\nshow-same = true  # implied by show-all, command line\n"},
      {"", {"--show-all"}, "\nshow-depth = false  # default\n"},
      {"follow = true\n", {"--depth", "2"}, "\nfollow = true  # zarvinek.toml:1\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    // Added even when the text is empty, so an empty file is read too and must leave the defaults
    // as they are.
    files.AddFile("zarvinek.toml", c.toml);
    std::ostringstream out, err;
    std::vector<std::string> args = {"--print-config"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean) << err.str();
    EXPECT_NE(out.str().find(c.line), std::string::npos) << c.line << "in:\n" << out.str();
  }
}

// One file serves the runs with --external and those without it: its
// settings of --external wait for the runs that ask for it. Given on the
// command line without --external they are a mistake.
TEST(ConfigFileTest, SettingsOfExternalWaitInTheFileForARunThatAsksForIt) {
  MemoryFileSystem files;
  files.AddFile("ci.toml",
                "web = true\ncache = '.links-cache'\ncache-max-age = '2h'\ntimeout = 5\n"
                "header = ['Authorization: secret']\nheader-host = 'api\\.example\\.org'\n"
                "include-external = '^https://'\n");
  // The page links to itself, so the run finds nothing broken and needs no other file.
  files.AddFile("a.html", "<a href=a.html>");
  std::ostringstream out, err;
  // No --external here, though the file sets a cache, a timeout and headers that belong to it.
  // Naming the file also keeps the notice about a found file out of the error stream.
  std::vector<std::string> args = {"--config=ci.toml", "a.html"};
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean) << err.str();
  EXPECT_EQ(err.str(), "");

  Configured c = Configure(files, {"--config=ci.toml", "--web", "--external", "a.html"});
  ASSERT_TRUE(c.ok) << c.error;
  std::string error;
  // Whether options fit together is judged in this separate step, after the merge; applying the
  // file does not do it.
  EXPECT_TRUE(CheckModeOptions(c.commandLine, error)) << error;
  EXPECT_EQ(c.commandLine.external.cachePath, ".links-cache");

  for (std::vector<std::string> line :
       {std::vector<std::string>{"--timeout", "3", "--config=ci.toml", "a.html"},
        std::vector<std::string>{"--cache-max-age=1d", "--config=ci.toml", "a.html"}}) {
    // Cuts "--cache-max-age=1d" down to the bare option. For "--timeout" there is no '=', find()
    // gives npos, and substr() then keeps the whole word.
    std::string name = line[0].substr(0, line[0].find('='));
    // The streams are reused, and text left from the previous round could satisfy or confuse the
    // search below.
    out.str({});
    err.str({});
    // ci.toml sets the same two options without complaint above, so the error depends on where a
    // setting came from and not on its value.
    EXPECT_EQ(RunCheckCommand(line, out, err, {}, files), kExitTrouble) << name;
    EXPECT_NE(err.str().find(name + " belongs to --external: add --external"), std::string::npos)
        << err.str();
  }
}

// Anyone may have put the zarvinek.toml of a directory there (an unpacked
// archive, a cloned repository): found by itself, it may not choose a file
// that the run writes nor what it tells servers. Named with --config it
// may, and the other keys, which CI keeps in its repository, it may too.
TEST(ConfigFileTest, AFoundFileMayNotChooseWhatTheRunWritesOrSends) {
  // `key` and `why` are the parts of the message that differ; the rest is put together in the
  // loop.
  struct Case {
    const char* toml;
    const char* key;
    const char* why;
  } cases[] = {
      {"output = '../home/.ssh/authorized_keys'\n", "output", "names a file that the run writes"},
      {"web = true\ncache = 'links.cache'\n", "cache", "names a file that the run writes"},
      {"header = ['X-Api-Key: k']\n", "header", "gives a header that the run sends to servers"},
      {"header-host = 'evil\\.example'\n", "header-host",
       "names the servers that the run's headers go to"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddFile("zarvinek.toml", c.toml);
    files.AddFile("a.html", "<a href=a.html>");
    // The refused key is on the last line of each text, so counting newlines gives its line: 2 for
    // the cache case, which has web = true before it.
    std::string line = std::to_string(std::count(c.toml, c.toml + std::strlen(c.toml), '\n'));
    std::string expected = "zarvinek-check: zarvinek.toml:" + line + ": key '" + c.key + "' " +
                           c.why +
                           ", which a zarvinek.toml found in the working directory may not set: "
                           "give --" +
                           c.key + " on the command line, or name the file with --config\n";
    // Refused also where the command line gives the option, so that the
    // file's key is noticed.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"a.html"},
          std::vector<std::string>{"--web", "--external", "--cache=c", "-o", "r.txt", "a.html"},
          std::vector<std::string>{"--print-config"}}) {
      std::ostringstream out, err;
      EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitTrouble) << c.toml;
      // Compared in full, so the refusal must be the one line written: no notice about reading the
      // file may come before it.
      EXPECT_EQ(err.str(), expected);
      // Holds for --print-config as well, which must not print part of the settings before the
      // refusal.
      EXPECT_EQ(out.str(), "");
    }
    // The path is the very one that would be found by itself; naming it is what lifts the refusal,
    // not its place. The second spelling shows that "./" before the name makes no difference.
    Configured named = Configure(files, {"--config", "zarvinek.toml"});
    EXPECT_TRUE(named.ok) << named.error;
    Configured namedAgain = Configure(files, {"--config=./zarvinek.toml"});
    EXPECT_TRUE(namedAgain.ok) << namedAgain.error;
  }

  // Applied as a found file, to show that the refusal is confined to certain keys: format is
  // allowed where output is not, and cache-max-age where cache is not.
  Configured allowed = ConfigureWith(
      "web = true\nfollow = true\nexternal = true\nexclude = ['^mailto:']\n"
      "exclude-path = ['^api/']\nformat = 'sarif'\norphans = '.'\nuser-agent = 'ci'\n"
      "include-external = '^https://'\ntimeout = 5\ncache-max-age = '2h'\n");
  EXPECT_TRUE(allowed.ok) << allowed.error;
}

// A run says which file it found by itself, since that file changes what
// it does; only --quiet on the command line keeps it silent.
TEST(ConfigFileTest, ARunSaysThatItReadsAFoundFile) {
  struct Case {
    const char* toml;
    std::vector<std::string> args;
    // The whole error stream. A quiet = true in the file does not suppress the notice, as
    // otherwise the file could hide its own use; -q among the arguments does.
    const char* err;
  } cases[] = {
      {"stats = false\n", {"a.html"}, "zarvinek-check: reading ./zarvinek.toml\n"},
      {"quiet = true\n", {"a.html"}, "zarvinek-check: reading ./zarvinek.toml\n"},
      {"stats = false\n", {"-q", "a.html"}, ""},
      {"stats = false\n", {"--config", "zarvinek.toml", "a.html"}, ""},
      {"stats = false\n", {"--no-config", "a.html"}, ""},
      {nullptr, {"a.html"}, ""},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    // A null text means that no file exists, which differs from an empty one: nothing is read, so
    // nothing is announced.
    if (c.toml != nullptr)
      files.AddFile("zarvinek.toml", c.toml);
    files.AddFile("a.html", "<a href=a.html>");
    std::ostringstream out, err;
    EXPECT_EQ(RunCheckCommand(c.args, out, err, {}, files), kExitClean);
    EXPECT_EQ(err.str(), c.err) << c.args[0];
  }
}

// The TOML parser descends into each level on the stack: a file that nests
// deeply, or is too large to be a configuration, is refused unparsed.
TEST(ConfigFileTest, AFileTooLargeOrNestedTooDeeplyIsRefusedBeforeItIsParsed) {
  // Builds the long inputs at run time, since 50,000 levels or a mebibyte of text would be
  // unwieldy as literals.
  auto repeated = [](std::string_view part, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
      text += part;
    return text;
  };
  const std::string nested =
      "zarvinek.toml:2: keys and values nest more than 64 levels deep, the most that a "
      "configuration file may nest them";
  struct Case {
    std::string toml;
    std::string error;  // empty: the file is taken
  } cases[] = {
      {"follow = true\na" + repeated(".a", 50'000) + " = 1\n", nested},
      {"follow = true\n[a" + repeated(".a", 50'000) + "]\n", nested},
      {"follow = true\nx = " + repeated("[", 50'000) + "\n", nested},
      {"follow = true\nx = " + repeated("{a=", 50'000) + "\n", nested},
      {"follow = true\nx = [" + repeated("{a.b = [\n", 30) + "\n",
       "zarvinek.toml:23: keys and values nest more than 64 levels deep, the most that a "
       "configuration file may nest them"},
      {"follow = true\n" + repeated("#", 1 << 20) + "\n",
       "zarvinek.toml: the file is larger than 1 MiB, the most that a configuration file may be"},
      // Dots, brackets and braces in strings and comments are no levels.
      {"exclude = ['" + repeated("a.", 100) + "']\nuser-agent = \"" + repeated("[{", 100) +
           "\\\"\"\nexclude-path = [\n  \'\'\'" + repeated(".[a]{2}\n", 100) + "\'\'\',\n]  # " +
           repeated("[.", 100) + "\n",
       ""},
      {"a" + repeated(".a", 63) + " = 1\n", "zarvinek.toml:1: unknown key 'a'"},
  };
  for (const Case& c : cases) {
    Configured result = ConfigureWith(c.toml);
    // Some of these texts run to a megabyte, so a failure prints the first 80 characters as a
    // label.
    EXPECT_EQ(result.ok, c.error.empty()) << c.toml.substr(0, 80);
    EXPECT_EQ(result.error, c.error) << c.toml.substr(0, 80);
  }
}

TEST(ConfigFileTest, ABadFileStopsTheProgramWithStatusTwo) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", "follow = true\nshow-okk = true\n");
  files.AddFile("a.html", "");
  std::ostringstream out, err;
  std::vector<std::string> args = {"a.html"};
  // The mistake is found before any page is checked, so there is no report, not even a partial
  // one.
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitTrouble);
  EXPECT_EQ(err.str(), "zarvinek-check: zarvinek.toml:2: unknown key 'show-okk'\n");
  EXPECT_EQ(out.str(), "");

  // --help still answers, whatever the file holds.
  args = {"--help"};
  // The faulty file is still in place. The streams keep the text of the first run, which does no
  // harm as the status alone is examined here.
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean);
}

}  // namespace
}  // namespace zarvinek
