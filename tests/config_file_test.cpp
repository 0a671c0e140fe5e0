#include "cli/config_file.h"

#include <gtest/gtest.h>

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
  bool ok = false;
  CommandLine commandLine;
  std::string read;
  std::string error;
};

Configured Configure(MemoryFileSystem& files, std::vector<std::string> args) {
  Configured result;
  EXPECT_TRUE(ParseCommandLine(args, result.commandLine, result.error)) << result.error;
  result.ok = ApplyConfigFile(result.commandLine, files, result.read, result.error);
  return result;
}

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
      "quiet = true\n");
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.read, "zarvinek.toml");
  const CommandLine& line = c.commandLine;
  EXPECT_EQ(line.checkedBoxes, (std::set<int>{kBoxFollowLinks, kBoxDepthLimit, kBoxUnchecked,
                                              kBoxOk, kBoxAlreadyChecked, kBoxSameDocument}));
  EXPECT_EQ(line.depthText, "3");
  EXPECT_EQ(line.format, ReportFormat::kSarif);
  EXPECT_EQ(line.outputPath, "report.sarif");
  EXPECT_TRUE(line.quiet);
}

// Every option that a run takes is a key, with no code of its own: the
// keys are the table of options less the few that are not about a run.
TEST(ConfigFileTest, EveryOptionButTheProgramsOwnIsAKey) {
  std::set<std::string_view> keys;
  for (const OptionKey& key : ConfigurableOptions())
    keys.insert(key.name);
  for (const OptionBox& box : kOptionBoxes)
    EXPECT_EQ(keys.count(box.flag), 1u) << box.flag;
  for (std::string_view name : {"show-all", "output", "format", "orphans", "quiet", "yes"})
    EXPECT_EQ(keys.count(name), 1u) << name;
  for (std::string_view name : {"help", "version", "config", "no-config", "print-config"})
    EXPECT_EQ(keys.count(name), 0u) << name;
}

TEST(ConfigFileTest, MistakesAreErrorsNamingFileLineAndKey) {
  struct Case {
    const char* toml;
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
       "zarvinek.toml:2: key 'format': unknown format 'xml': use text, json or sarif"},
      {"follow = true\nfollow = false\n", nullptr},  // a syntax error, checked below
      {"follow = true\ndepth = \n", nullptr},
      {"follow = tru\n", nullptr},
  };
  for (const Case& c : cases) {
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

TEST(ConfigFileTest, TheCommandLineWinsKeyByKey) {
  Configured c = ConfigureWith("format = \"json\"\noutput = \"file.json\"\nshow-ok = true\n",
                               {"--format=text", "--show-same", "a.html"});
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.commandLine.format, ReportFormat::kText);
  EXPECT_EQ(c.commandLine.outputPath, "file.json");
  EXPECT_EQ(c.commandLine.checkedBoxes, (std::set<int>{kBoxOk, kBoxSameDocument}));
  EXPECT_EQ(c.commandLine.files, std::vector<std::string>{"a.html"});
}

TEST(ConfigFileTest, WhichFileIsRead) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", "stats = true\n");
  files.AddFile("ci/strict.toml", "show-ok = true\n");
  files.AddDirectory("conf.d");

  Configured fromWorkingDirectory = Configure(files, {});
  EXPECT_TRUE(fromWorkingDirectory.ok);
  EXPECT_EQ(fromWorkingDirectory.commandLine.checkedBoxes, std::set<int>{kBoxStatistics});

  Configured named = Configure(files, {"--config", "ci/strict.toml"});
  EXPECT_TRUE(named.ok);
  EXPECT_EQ(named.read, "ci/strict.toml");
  EXPECT_EQ(named.commandLine.checkedBoxes, std::set<int>{kBoxOk});

  Configured none = Configure(files, {"--no-config"});
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.read, "");
  EXPECT_TRUE(none.commandLine.checkedBoxes.empty());

  Configured missing = Configure(files, {"--config=other.toml"});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "cannot read the configuration file 'other.toml': it does not exist");
  Configured directory = Configure(files, {"--config=conf.d"});
  EXPECT_FALSE(directory.ok);
  EXPECT_EQ(directory.error, "cannot read the configuration file 'conf.d': it is a directory");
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
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean) << err.str();
  EXPECT_EQ(err.str(), "");
  std::string text = out.str();
  for (const char* line : {
           "# The configuration file read: zarvinek.toml\n",
           "\nfollow = true  # zarvinek.toml:1\n",
           "\ndepth = 3  # zarvinek.toml:4\n",
           "\nstats = false  # zarvinek.toml:2\n",
           "\nshow-ok = true  # command line\n",
           "\nshow-same = false  # default\n",
           "\nformat = \"sarif\"  # command line\n",
           "\norphans = \"site \\\"old\\\"\"  # zarvinek.toml:5\n",
           "\n# output is not set\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
  }
}

// A box that another option checks is on, whatever its own key says:
// --print-config shows it on, and which option turned it on.
TEST(ConfigFileTest, PrintConfigShowsABoxThatAnotherOptionChecks) {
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
  files.AddFile("zarvinek.toml",
                "web = true\ncache = '.links-cache'\ncache-max-age = '2h'\ntimeout = 5\n"
                "header = ['Authorization: secret']\nheader-host = 'api\\.example\\.org'\n"
                "include-external = '^https://'\n");
  files.AddFile("a.html", "<a href=a.html>");
  std::ostringstream out, err;
  std::vector<std::string> args = {"a.html"};
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean) << err.str();
  EXPECT_EQ(err.str(), "");

  Configured c = Configure(files, {"--web", "--external", "a.html"});
  ASSERT_TRUE(c.ok) << c.error;
  std::string error;
  EXPECT_TRUE(CheckModeOptions(c.commandLine, error)) << error;
  EXPECT_EQ(c.commandLine.external.cachePath, ".links-cache");

  for (std::vector<std::string> line : {std::vector<std::string>{"--timeout", "3", "a.html"},
                                        std::vector<std::string>{"--cache-max-age=1d", "a.html"}}) {
    std::string name = line[0].substr(0, line[0].find('='));
    out.str({});
    err.str({});
    EXPECT_EQ(RunCheckCommand(line, out, err, {}, files), kExitTrouble) << name;
    EXPECT_NE(err.str().find(name + " belongs to --external: add --external"), std::string::npos)
        << err.str();
  }
}

TEST(ConfigFileTest, ABadFileStopsTheProgramWithStatusTwo) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", "follow = true\nshow-okk = true\n");
  files.AddFile("a.html", "");
  std::ostringstream out, err;
  std::vector<std::string> args = {"a.html"};
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitTrouble);
  EXPECT_EQ(err.str(), "zarvinek-check: zarvinek.toml:2: unknown key 'show-okk'\n");
  EXPECT_EQ(out.str(), "");

  // --help still answers, whatever the file holds.
  args = {"--help"};
  EXPECT_EQ(RunCheckCommand(args, out, err, {}, files), kExitClean);
}

}  // namespace
}  // namespace zarvinek
