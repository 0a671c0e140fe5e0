// zarvinek-check asks every question of the disk through the file system it
// is given: a site that exists only in memory is checked as a site on disk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

using Call = MemoryFileSystem::Call;

class CheckCommandFileSystemTest : public ::testing::Test {
 protected:
  CheckCommandFileSystemTest() {
    // Nothing below /zarvinek-memory-site exists on the disk.
    files.AddFile(kSite + "index.htm",
                  "<A HREF=a.htm>\n<A HREF=Ok.htm>\n<A HREF=sub>\n<IMG SRC=gone.gif>");
    files.AddFile(kSite + "a.htm", "<A HREF=index.htm>");
    files.AddFile(kSite + "ok.htm", "");
    files.AddFile(kSite + "sub/index.htm", "");
    files.AddFile(kSite + "unused.htm", "");
    files.AddSymbolicLink(kSite + "elsewhere", "/outside");
    files.AddFile("/outside/x.htm", "");
  }

  int Run(std::vector<std::string> args) {
    args.push_back(kSite + "index.htm");
    return RunCheckCommand(args, out, err, {}, files);
  }

  const std::string kSite = "/zarvinek-memory-site/";
  MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(CheckCommandFileSystemTest, TextRunWithOrphans) {
  EXPECT_EQ(Run({"--follow", "--show-ok", "--directory-file", "index.htm", "--orphans", kSite}), 1);
  const std::string index = kSite + "index.htm";
  EXPECT_EQ(out.str(), "* " + index + " (1): a.htm\n" +         //
                           "! " + index + " (2): Ok.htm\n" +    //
                           "* " + index + " (3): sub\n" +       //
                           "! " + index + " (4): gone.gif\n" +  //
                           // ok.htm was met, as Ok.htm: the run folds a-z.
                           "\nFiles below '" + kSite + "' that the run never met: 1\n" +  //
                           kSite + "unused.htm\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(files.CountOf(Call::kListDirectory, kSite), 1u);
  EXPECT_EQ(files.CountOf(Call::kListDirectory, kSite + "elsewhere"), 0u);  // a link: not entered
}

// No descriptor left to open a file with stops the run in both modes:
// status 2 and the message, the lines before it kept, no verdict from the
// file that could not be opened, and a report that ends well-formed.
TEST_F(CheckCommandFileSystemTest, NoDescriptorLeftStopsTheRun) {
  const std::string a = kSite + "a.htm";
  files.afterCall = [&](Call call, std::string_view path) {
    if (call == Call::kOpenForReading && path == a)
      throw TooManyOpenFiles(a,
                             "cannot open '" + a + "': too many open files; the run stopped there");
  };
  const std::string stopped =
      "zarvinek-check: cannot open '" + a + "': too many open files; the run stopped there\n";
  for (const char* mode : {"--follow", "--web"}) {
    out.str("");
    err.str("");
    EXPECT_EQ(Run({mode, "--follow", "--show-ok"}), 2) << mode;
    EXPECT_NE(out.str().find("* " + kSite + "index.htm (1): a.htm\n"), std::string::npos) << mode;
    EXPECT_EQ(out.str().find(a + " ("), std::string::npos) << mode;
    EXPECT_EQ(err.str(), stopped) << mode;

    out.str("");
    err.str("");
    EXPECT_EQ(Run({mode, "--follow", "--format", "json"}), 2) << mode;
    // The last line is the statistics, as at the end of every run.
    const std::string report = out.str();
    const std::size_t lastLine = report.rfind('\n', report.size() - 2) + 1;
    EXPECT_TRUE(report.substr(lastLine).starts_with("{\"type\":\"statistics\",\"statistics\":{")) << mode << report;
  }
}

TEST_F(CheckCommandFileSystemTest, JsonRunGivesTheCaseHint) {
  EXPECT_EQ(Run({"--format", "json"}), 1);
  EXPECT_NE(out.str().find("\"hint\":\"" + kSite + "ok.htm\""), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckCommandFileSystemTest, OrphansOfADirectoryThatIsNone) {
  EXPECT_EQ(Run({"--orphans", kSite + "a.htm"}), 2);
  EXPECT_NE(err.str().find("is not a directory"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zarvinek
