// zarvinek-check in the language of the user's locale: English unless the
// messages' locale is Czech, and then the window's own texts. Run as a
// child process, since the language is chosen once at start.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/web/web_run.h"
#include "platform/codepage.h"
#include "tests/child_process.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

// Every variable that may choose a language, taken away first.
const std::vector<std::string> kLocaleVariables = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

testing::ChildResult RunIn(const testing::TempDir& dir, std::vector<std::string> environment,
                           std::vector<std::string> arguments) {
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.unsetEnvironment = kLocaleVariables;
  options.setEnvironment = std::move(environment);
  options.arguments = {ZARVINEK_CHECK_PROGRAM};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return testing::RunChild(options);
}

// The statistics box of the window for these counters, as UTF-8.
std::string WindowStatistics() {
  CheckTally tally;
  tally.documentsProcessed = 2;
  tally.okCount = 1;
  tally.brokenCount = 1;
  tally.deepestDepth = 1;
  return DisplayToUtf8(web::WebStatisticsText(tally));
}

TEST(LanguageTest, MessagesAndStatisticsFollowTheLocaleOfMessages) {
  testing::TempDir dir;
  dir.Write("index.html", "<a href=page.html></a>");
  dir.Write("page.html", "<a href=gone.html></a>");
  const std::string czechStatistics = WindowStatistics();
  const std::string kEnglishStatistics =
      "documents processed: 2\n"
      "links found: 2\n"
      "deepest depth reached: 1\n"
      "\n"
      "Links that are ok (*): 1\n"
      "Broken links (!): 1\n"
      "Links into the same document (#): 0\n"
      "Links not checked (:): 0\n";
  struct Case {
    std::vector<std::string> environment;
    bool czech;
  };
  std::vector<Case> cases = {
      {{}, false},
      {{"LANG=C"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=en_US.UTF-8"}, false},
      {{"LANG=cs_CZ.UTF-8"}, true},
      {{"LANG=cs_CZ"}, true},
      {{"LANG=en_US.UTF-8", "LC_MESSAGES=cs_CZ.UTF-8"}, true},
      {{"LANG=cs_CZ.UTF-8", "LC_MESSAGES=C"}, false},
      {{"LANG=cs_CZ.UTF-8", "LC_ALL=C"}, false},
      {{"LC_ALL=cs_CZ.UTF-8", "LC_MESSAGES=C"}, true},
  };
  for (const Case& c : cases) {
    std::string name = c.environment.empty() ? "(none)" : c.environment.back();
    testing::ChildResult run =
        RunIn(dir, c.environment, {"--web", "--follow", "--stats", "--summary=never", "."});
    ASSERT_TRUE(run.ExitedWith(1)) << name << ": " << run.Describe() << run.err;
    // The result line is the same in every language; the reason and the
    // statistics are not.
    std::string line = "! page.html (1): gone.html  \u2014 ";
    EXPECT_EQ(run.out, c.czech ? line + "chybí: gone.html\n\n" + czechStatistics + "\n"
                               : line + "missing: gone.html\n\n" + kEnglishStatistics)
        << name;
    testing::ChildResult usage = RunIn(dir, c.environment, {"--bogus"});
    EXPECT_EQ(usage.err, c.czech ? "zarvinek-check: neznámá volba '--bogus'\nVíce informací "
                                   "vypíše 'zarvinek-check --help'.\n"
                                 : "zarvinek-check: unknown option '--bogus'\nTry "
                                   "'zarvinek-check --help' for more information.\n")
        << name;
    testing::ChildResult nothing = RunIn(dir, c.environment, {});
    EXPECT_TRUE(nothing.ExitedWith(2)) << name;
    EXPECT_EQ(nothing.err, c.czech ? "zarvinek-check: Nezadali jste žádné soubory ke "
                                     "zkontrolování. Uveďte je za volbami příkazu.\n"
                                   : "zarvinek-check: You have given no files to check: name "
                                     "them after the options.\n")
        << name;
  }
}

// A listener on 127.0.0.1 that never accepts: the kernel takes the
// connection, and the request gets no answer until the client gives up.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A sample of each kind of message in each language: what the run says,
// a usage error, a duration that is none, a heading of --help and the
// progress line. The reports of machines stay English in every locale.
TEST(LanguageTest, EveryKindOfMessageInEachLocale) {
  testing::TempDir dir;
  SilentServer server;
  ASSERT_NE(server.port(), 0);
  std::filesystem::create_directory(dir.Path("empty"));
  dir.Write("page.html",
            "<a href=\"http://127.0.0.1:" + std::to_string(server.port()) + "/slow\"></a>");
  struct Locale {
    std::vector<std::string> environment;
    bool czech;
  };
  const std::vector<Locale> locales = {
      {{"LANG=en_US.UTF-8"}, false},
      {{"LANG=cs_CZ.UTF-8"}, true},
      {{"LC_ALL=C"}, false},
      {{}, false},
  };
  struct Sample {
    std::vector<std::string> arguments;
    std::string english;
    std::string czech;
  };
  const std::vector<Sample> samples = {
      {{"--web", "missing.html"},
       "zarvinek-check: cannot read 'missing.html': it does not exist\n",
       "zarvinek-check: 'missing.html' nelze číst: neexistuje\n"},
      {{"--summary=sometimes"},
       "zarvinek-check: --summary takes auto, always or never, not 'sometimes'\n",
       "zarvinek-check: --summary bere auto, always nebo never, ne 'sometimes'\n"},
      {{"--config", "none.toml", "page.html"},
       "zarvinek-check: cannot read the configuration file 'none.toml': it does not exist\n",
       "zarvinek-check: konfigurační soubor 'none.toml' nelze číst: neexistuje\n"},
      {{"--web", "--external", "--timeout", "0", "page.html"},
       "zarvinek-check: --timeout: '0' is no number of seconds: write one greater than 0 and at "
       "most a day, e.g. 20 or 0.5\n",
       "zarvinek-check: --timeout: '0' není počet sekund: napište číslo větší než 0 a nejvýše "
       "jeden den, např. 20 nebo 0.5\n"},
      {{"--web", "--external", "--cache", "c", "--cache-max-age", "5x", "page.html"},
       "zarvinek-check: --cache-max-age: '5x' is no duration: write a whole number and its unit "
       "s, m, h, d or w, e.g. 30s, 10m, 2h, 1d, 1h30m\n",
       "zarvinek-check: --cache-max-age: '5x' není doba: napište celé číslo a jeho jednotku s, m, "
       "h, d nebo w, např. 30s, 10m, 2h, 1d, 1h30m\n"},
  };
  for (const Locale& locale : locales) {
    std::string name = locale.environment.empty() ? "(none)" : locale.environment.back();
    for (const Sample& sample : samples) {
      testing::ChildResult run = RunIn(dir, locale.environment, sample.arguments);
      // A usage error ends with the pointer to --help.
      EXPECT_TRUE(run.err.starts_with(locale.czech ? sample.czech : sample.english))
          << name << ": " << run.err;
    }
    testing::ChildResult help = RunIn(dir, locale.environment, {"--help"});
    EXPECT_NE(help.out.find(locale.czech ? "\nCo kontrolovat:\n" : "\nWhat to check:\n"),
              std::string::npos)
        << name;
    testing::ChildResult json =
        RunIn(dir, locale.environment, {"--web", "--format", "json", "missing.html"});
    EXPECT_TRUE(json.out.starts_with(
        "{\"schema\":1,\"type\":\"error\",\"error\":\"cannot read 'missing.html': it does not "
        "exist\",\"document\":"))
        << name << ": " << json.out;
    testing::ChildResult sarif =
        RunIn(dir, locale.environment, {"--web", "--format", "sarif", "empty"});
    EXPECT_NE(sarif.out.find("\"text\": \"nothing was checked: no page (.html, .htm, .xhtml) "
                             "below the directories given\""),
              std::string::npos)
        << name << ": " << sarif.out;

    // The line is drawn while the server keeps the run waiting, then
    // blanked out column by column on a terminal without escape codes.
    testing::ChildOptions options;
    options.workingDirectory = dir.path().string();
    options.unsetEnvironment = kLocaleVariables;
    options.setEnvironment = locale.environment;
    options.setEnvironment.push_back("TERM=dumb");
    options.arguments = {
        ZARVINEK_CHECK_PROGRAM, "--web", "--external", "--timeout", "0.5", "page.html"};
    options.err = testing::ChildOutput::kTerminal;
    testing::ChildResult progress = testing::RunChild(options);
    const std::string start = locale.czech ? "\rzarvinek-check: externí URL 0/1, probíhá "
                                           : "\rzarvinek-check: external 0/1 URLs, ";
    const std::size_t drawn = progress.err.find(start);
    ASSERT_NE(drawn, std::string::npos) << name << ": " << progress.err;
    const std::size_t end = progress.err.find('\r', drawn + 1);
    ASSERT_NE(end, std::string::npos) << name << ": " << progress.err;
    // "zarvinek-check: externí URL 0/1, probíhá 1, selhalo 0, 0:00" takes
    // 3 columns fewer than its bytes.
    const std::string line = progress.err.substr(drawn + 1, end - drawn - 1);
    const std::size_t columns = locale.czech ? line.size() - 3 : line.size();
    EXPECT_EQ(progress.err.substr(end, columns + 2), "\r" + std::string(columns, ' ') + "\r")
        << name << ": " << progress.err;
  }
}

// Where the Czech locale is installed, gettext takes it from the locale
// itself; the locale here is one of the test's own (localedef, of the
// package locales), found through LOCPATH.
TEST(LanguageTest, AnInstalledCzechLocale) {
  testing::TempDir dir;
  dir.Write("locales/.made-by-localedef", "");
  testing::ChildOptions define;
  define.arguments = {"/usr/bin/localedef",           "-i", "cs_CZ", "-f", "UTF-8",
                      dir.Path("locales/cs_CZ.UTF-8")};
  testing::ChildResult defined = testing::RunChild(define);
  ASSERT_TRUE(defined.ExitedWith(0)) << defined.Describe() << defined.err;
  testing::ChildResult run =
      RunIn(dir, {"LOCPATH=" + dir.Path("locales"), "LC_ALL=cs_CZ.UTF-8"}, {});
  EXPECT_TRUE(run.ExitedWith(2)) << run.Describe();
  EXPECT_EQ(run.err,
            "zarvinek-check: Nezadali jste žádné soubory ke zkontrolování. Uveďte je za volbami "
            "příkazu.\n");
}

// The question about the directory file, in the user's language; --yes
// answers it and the file is checked.
TEST(LanguageTest, TheDirectoryFileQuestionIsAskedAndAnswered) {
  testing::TempDir dir;
  dir.Write("index.html", "<a href=gone.html></a>");
  testing::ChildResult no = RunIn(dir, {"LANG=cs_CZ.UTF-8"}, {"--directory-file", "index.html"});
  EXPECT_TRUE(no.ExitedWith(2)) << no.Describe();
  EXPECT_NE(no.err.find("zarvinek-check: Nezadali jste žádné soubory ke zkontrolování, zadali "
                        "jste však soubor pro odkaz na adresář. Přejete si zkontrolovat soubor "
                        "'index.html'?\n"),
            std::string::npos)
      << no.err;
  EXPECT_EQ(no.out, "");
  testing::ChildResult yes = RunIn(dir, {}, {"--directory-file", "index.html", "--yes"});
  EXPECT_TRUE(yes.ExitedWith(1)) << yes.Describe();
  EXPECT_EQ(yes.err,
            "zarvinek-check: You have given no files to check, but you have given a file for "
            "links to directories. Do you want to check the file 'index.html'?\n");
  EXPECT_EQ(yes.out, "! index.html (1): gone.html\n");
}

}  // namespace
}  // namespace zarvinek
