#include "cli/web_check_command.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/web/curl_library.h"
#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

// A small built site in the test's working directory: public/ as a CI job
// would have it.
class WebCheckCommandTest : public testing::CheckCommandFixture {
 protected:
  WebCheckCommandTest() {
    dir.Write("public/index.html",
              "<link href=/css/site.css rel=stylesheet>\n"
              "<a href=docs/>Docs</a> <a href=''>top</a>\n"
              "<img src=img/Logo.png srcset='img/logo.png 1x, img/logo@2x.png 2x'>\n"
              "<a href=https://example.org/>out</a>");
    dir.Write("public/docs/index.html", "<a href=../index.html>back</a><a href=../gone.html>");
    dir.Write("public/css/site.css", "");
    dir.Write("public/img/logo.png", "");
    dir.Write("clean.html", "<a href=public/css/site.css>");
  }
};

TEST_F(WebCheckCommandTest, ChecksEveryPageOfADirectory) {
  EXPECT_EQ(Run({"--web", "--show-all", "--stats", "--summary=never", "public"}), kExitProblems);
  EXPECT_EQ(out.str(),
            "* public/docs/index.html (1): ../index.html\n"
            "! public/docs/index.html (1): ../gone.html  \u2014 missing: public/gone.html\n"
            "* public/index.html (1): /css/site.css\n"
            "* public/index.html (2): docs/\n"
            "# public/index.html (2): \n"
            "! public/index.html (3): img/Logo.png  \u2014 exists as public/img/logo.png (case "
            "differs)\n"
            "* public/index.html (3): img/logo.png\n"
            "! public/index.html (3): img/logo@2x.png  \u2014 missing: public/img/logo@2x.png\n"
            ": public/index.html (4): https://example.org/  \u2014 external, not checked\n"
            "\n"
            "documents processed: 2\n"
            "links found: 9\n"
            "deepest depth reached: 1\n"
            "\n"
            "Links that are ok (*): 4\n"
            "Broken links (!): 3\n"
            "Links into the same document (#): 1\n"
            "Links not checked (:): 1\n");
  EXPECT_EQ(err.str(), "");
}

// A root given as an absolute path and pages given as relative ones (or
// the other way round) are the same directory: '..' stops at the root.
TEST_F(WebCheckCommandTest, RootHoldsDotDotBackHoweverItIsSpelled) {
  dir.Write("site/public/deep/page.html", "<a href=../../../secret.html>");
  dir.Write("secret.html", "");  // where '..' would lead, were it not held back
  const std::string absoluteRoot = dir.Path("site/public");
  const std::string absolutePage = dir.Path("site/public/deep/page.html");
  for (const Args& args : {Args{"--root-dir", "site/public", "site/public/deep/page.html"},
                           Args{"--root-dir", absoluteRoot, "site/public/deep/page.html"},
                           Args{"--root-dir", "site/public", absolutePage},
                           Args{"--root-dir", absoluteRoot, absolutePage}}) {
    Args command{"--web", "--format", "json"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(Run(command), kExitProblems) << args[1] << " " << args[2];
    EXPECT_NE(out.str().find("site/public/secret.html\""), std::string::npos) << out.str();
  }
  // The working directory inside the root.
  testing::ScopedWorkingDirectory inside(dir.Path("site/public/deep"));
  for (const std::string& root : {absoluteRoot, std::string("..")}) {
    EXPECT_EQ(Run({"--web", "--format", "json", "--root-dir", root, "page.html"}), kExitProblems);
    EXPECT_NE(out.str().find("\"target\":\"../secret.html\""), std::string::npos) << out.str();
  }
}

// However the root is spelled, '..' in its index page stops at it: by
// the text of the paths, or else by the identity of the directory.
TEST_F(WebCheckCommandTest, TheRootIsTheSameDirectoryWhateverItsName) {
  dir.Write("site/index.html", "<a href=../x.html>");
  dir.Write("site/x.html", "");
  std::filesystem::create_directory_symlink("site", dir.Path("link"));
  testing::ScopedWorkingDirectory inside(dir.Path("site"));
  for (const std::string& root :
       {std::string("."), std::string("./"), dir.Path("site"), std::string("../site"),
        std::string("../link"), dir.Path("link")}) {
    EXPECT_EQ(Run({"--web", "--format", "json", "--root-dir", root, "index.html"}), kExitClean)
        << root << "\n"
        << out.str();
  }
}

// A built site whose pages link to their production address, to pretty
// URLs and to a page of staging, checked against the files of public/.
TEST_F(WebCheckCommandTest, TheProductionAddressAndPrettyUrlsAreLocalFiles) {
  dir.Write("public/about.html",
            "<link rel=canonical href=https://docs.example.org/about>\n"
            "<a href=/docs/>docs</a> <a href=https://staging.example.org/about>\n"
            "<a href=https://docs.example.org/gone data-zarvinek-ignore>\n"
            "<a href=https://docs.example.org/missing>");
  Args command{"--web",
               "--show-all",
               "--summary=never",
               "--site-url",
               "https://docs.example.org/",
               "--fallback-extension",
               ".html",
               "--remap",
               "^https://staging\\.example\\.org/ https://docs.example.org/",
               "--root-dir",
               "public",
               "public/about.html"};
  EXPECT_EQ(Run(command), kExitProblems) << err.str();
  EXPECT_EQ(out.str(),
            "* public/about.html (1): https://docs.example.org/about\n"
            "* public/about.html (2): /docs/\n"
            "* public/about.html (2): https://staging.example.org/about\n"
            ": public/about.html (3): https://docs.example.org/gone  \u2014 ignored by the page\n"
            "! public/about.html (4): https://docs.example.org/missing  \u2014 missing: "
            "public/missing\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(WebCheckCommandTest, TheOptionsOfTheSiteRefuseWhatTheyCannotUse) {
  struct Case {
    Args args;
    const char* message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"--fallback-extension", "a/b"},
            "--fallback-extension takes an extension such as html, not 'a/b'"},
           {{"--fallback-extension", "."},
            "--fallback-extension takes an extension such as html, not '.'"},
           {{"--site-url", "ftp://example.org/"},
            "--site-url takes the site's address, an http or https URL such as "
            "https://docs.example.org/, not 'ftp://example.org/'"},
           {{"--remap", "^https://example\\.org/"},
            "invalid rule '^https://example\\.org/' for --remap: a rule is a pattern and its "
            "replacement, separated by a space: 'REGEX REPLACEMENT'"},
           {{"--remap", "(a) \\2"},
            "invalid rule '(a) \\2' for --remap: Rewrite schema requests 2 matches, but the "
            "regexp only has 1 parenthesized subexpressions."},
           {{"--site-url", "https://docs.example.org/"},
            "--site-url needs the site's directory: give --root-dir DIR, or the directory as a "
            "FILE"},
       }) {
    Args command{"--web"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    command.push_back("clean.html");
    EXPECT_EQ(Run(command), kExitTrouble) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  EXPECT_EQ(Run({"--site-url", "https://docs.example.org/", "clean.html"}), kExitTrouble);
  EXPECT_NE(err.str().find("--site-url belongs to web mode: add --web"), std::string::npos);
}

TEST_F(WebCheckCommandTest, ExitStatuses) {
  EXPECT_EQ(Run({"--web", "clean.html"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Run({"--web", "clean.html", "missing.html"}), kExitProblems);
  EXPECT_EQ(err.str(), "zarvinek-check: cannot read 'missing.html': it does not exist\n");
  dir.MakeDirectory("empty");
  EXPECT_EQ(Run({"--web", "empty"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: nothing was checked: no page (.html, .htm, .xhtml) below the "
            "directories given\n");
  EXPECT_EQ(Run({"--web", "--exclude-path", "clean", "clean.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: nothing was checked: --exclude-path matches every page given\n");
  EXPECT_EQ(Run({"--web"}), kExitTrouble);
  EXPECT_EQ(Run({"--web", "--show-already", "clean.html"}), kExitTrouble);
  EXPECT_EQ(Run({"--web", "--depth", "2x", "clean.html"}), kExitTrouble);
  EXPECT_EQ(Run({"--web", "--root-dir", "nowhere", "clean.html"}), kExitTrouble);
  EXPECT_EQ(err.str(), "zarvinek-check: --root-dir: 'nowhere' is not a directory\n");
}

// A name that is not valid UTF-8 reads the same in every message, before,
// during and after the run: its other bytes as code page 1250, control
// bytes escaped.
TEST_F(WebCheckCommandTest, NamesThatAreNotUtf8ReadTheSameInEveryMessage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--web", "missing\xe9\x1b.html"},
       "zarvinek-check: cannot read 'missing\u00e9\\x1b.html': it does not exist\n"},
      {{"--web", "--root-dir", "nowh\xe9re", "clean.html"},
       "zarvinek-check: --root-dir: 'nowh\u00e9re' is not a directory\n"},
      {{"--web", "--orphans", "nowh\xe9re", "clean.html"},
       "zarvinek-check: --orphans: 'nowh\u00e9re' is not a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Run(c.arguments);
    EXPECT_EQ(err.str(), c.message);
  }
}

// Pages in legacy encodings, decoded by the workers that read them ahead
// as by the walk: their links lead to the names in UTF-8.
TEST_F(WebCheckCommandTest, PagesInLegacyEncodingsReadTheSameOnEveryJobCount) {
  dir.Write("enc/caf\xC3\xA9.html", "");
  dir.Write("enc/\xD0\xBF\xD1\x80\xD0\xB8.html", "");
  dir.Write("enc/\xE6\x97\xA5\xE6\x9C\xAC.html", "");
  dir.Write("enc/a.html", "<meta charset=windows-1252><a href='caf\xE9.html'>");
  dir.Write("enc/b.html", "<meta charset=windows-1251><a href='\xEF\xF0\xE8.html'>");
  dir.Write("enc/c.html", "<meta charset=shift_jis><a href='\x93\xFA\x96\x7B.html'>");
  dir.Write("enc/d.html", "<meta charset=euc-jp><a href='\xC6\xFC\xCB\xDC.html'>");
  const std::string expected =
      "* enc/a.html (1): caf\u00e9.html\n"
      "* enc/b.html (1): \u043f\u0440\u0438.html\n"
      "* enc/c.html (1): \u65e5\u672c.html\n"
      "* enc/d.html (1): \u65e5\u672c.html\n";
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    out.str("");
    EXPECT_EQ(Run({"--web", "--show-all", "--jobs", jobs, "enc"}), kExitClean);
    EXPECT_EQ(out.str(), expected);
  }
}

TEST_F(WebCheckCommandTest, LinksFromTheRootWithoutARootAreCounted) {
  EXPECT_EQ(Run({"--web", "--follow", "public/index.html"}), kExitProblems);
  EXPECT_EQ(err.str(),
            "zarvinek-check: 1 link begins with '/' and was not checked: --root-dir DIR checks "
            "them against the site's root directory\n");
  EXPECT_EQ(Run({"--web", "--follow", "--root-dir", "public", "public/index.html"}), kExitProblems);
  EXPECT_EQ(err.str(), "");
  // Links passed over are no failure of the run: the SARIF log keeps the
  // line as a note, and the run succeeded as its exit status says.
  dir.Write("fine.html", "<a href=/anywhere.html>x</a>");
  EXPECT_EQ(Run({"--web", "--format", "sarif", "fine.html"}), kExitClean);
  EXPECT_NE(out.str().find("\"executionSuccessful\": true"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"level\": \"note\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1 link begins with '/'"), std::string::npos) << out.str();
}

TEST_F(WebCheckCommandTest, FollowsWithinTheDepthAndWritesTheResultFile) {
  EXPECT_EQ(Run({"--web", "--depth", "0", "--list-files", "--summary=never", "-o", "links.txt",
                 "public/index.html"}),
            kExitProblems);
  // The reasons are for the terminal: the result file holds the lines.
  EXPECT_EQ(out.str(),
            "public/index.html\n"
            "! public/index.html (3): img/Logo.png  \u2014 exists as public/img/logo.png (case "
            "differs)\n"
            "! public/index.html (3): img/logo@2x.png  \u2014 missing: public/img/logo@2x.png\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("links.txt")),
            "public/index.html\r\n"
            "! public/index.html (3): img/Logo.png\r\n"
            "! public/index.html (3): img/logo@2x.png\r\n");
  EXPECT_EQ(Run({"--web", "--follow", "--list-files", "public/index.html"}), kExitProblems);
  EXPECT_NE(out.str().find("public/docs/index.html\n"), std::string::npos);
  for (const char* noLimit : {"-1", "65535"}) {
    EXPECT_EQ(Run({"--web", "--depth", noLimit, "--list-files", "public/index.html"}),
              kExitProblems)
        << err.str();
    EXPECT_NE(out.str().find("public/docs/index.html\n"), std::string::npos) << noLimit;
  }
  EXPECT_EQ(Run({"--web", "--depth", "40000", "public/index.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: --depth takes a number from 0 to 32767, or -1 for no limit, not "
            "'40000'\nTry 'zarvinek-check --help' for more information.\n");
}

// The result file replaces its file at the end of the run: any file that
// the run reads or tests is protected, not only the documents it checks.
// The page of a fragment is read for its anchors, a picture only tested.
TEST_F(WebCheckCommandTest, TheResultFileIsNoFileThatTheRunReadsOrTests) {
  dir.Write("site/index.html", "<a href=guide.html#install>guide</a>\n<img src=logo.png>\n");
  dir.Write("site/guide.html", "<h2 id=install>Install</h2>");
  dir.Write("site/logo.png", "PNG");
  struct Case {
    const char* resultFile;
    const char* target;
  } cases[] = {
      {"site/guide.html", "site/guide.html"},  // only read for its anchors
      {"site/logo.png", "site/logo.png"},      // only tested
      {"./site/../site/logo.png", "site/logo.png"},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      std::string before = testing::ReadFileBytes(dir.Path(c.target));
      EXPECT_EQ(Run({"--web", "--jobs", jobs, "-o", c.resultFile, "site/index.html"}), kExitTrouble)
          << c.resultFile;
      EXPECT_EQ(err.str(), "zarvinek-check: the result file '" + std::string(c.resultFile) +
                               "' is '" + c.target +
                               "', which a link of the run leads to: the run stopped there; the "
                               "result file was not changed\n");
      EXPECT_EQ(testing::ReadFileBytes(dir.Path(c.target)), before);
    }
  }
  // A result file that no link leads to is written as ever.
  EXPECT_EQ(Run({"--web", "-o", "site/links.txt", "site/index.html"}), kExitClean) << err.str();
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("site/links.txt")), "");
}

TEST_F(WebCheckCommandTest, DumpListsTheLinksAndChecksNothing) {
  EXPECT_EQ(Run({"--web", "--dump", "public/docs/index.html"}), kExitClean);
  EXPECT_EQ(out.str(),
            "public/docs/index.html (1): a href: ../index.html -> local public/index.html\n"
            "public/docs/index.html (1): a href: ../gone.html -> local public/gone.html\n");
}

TEST_F(WebCheckCommandTest, ControlBytesOfLinksAreEscapedOnTheTerminal) {
  dir.Write("odd.html", "<a href='gone&#27;[31m.html'>");
  EXPECT_EQ(Run({"--web", "odd.html"}), kExitProblems);
  // In the reason and the summary too.
  EXPECT_EQ(out.str(),
            "! odd.html (1): gone\\x1b[31m.html  \u2014 missing: gone\\x1b[31m.html\n"
            "\n"
            "gone\\x1b[31m.html \u2014 missing \u2014 1 link on 1 page: odd.html (1)\n"
            "broken links: 1; broken targets: 1; pages with broken links: 1 of 1\n");
}

TEST_F(WebCheckCommandTest, C1AndBidiControlsOfLinksAreEscapedOnTheTerminal) {
  dir.Write("odd\xe2\x81\xa7.html", "<a href='gone\xe2\x80\xae\xc2\x9b.html'>");
  EXPECT_EQ(Run({"--web", "-o", "out.txt", "--summary=never", "odd\xe2\x81\xa7.html",
                 "no\xe2\x80\xaa.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "! odd\\u2067.html (1): gone\\u202e\\u009b.html  \u2014 missing: "
            "gone\\u202e\\u009b.html\n");
  EXPECT_NE(err.str().find("no\\u202a.html"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("\xe2\x80\xaa"), std::string::npos) << err.str();
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")),
            "! odd\xe2\x81\xa7.html (1): gone\xe2\x80\xae\xc2\x9b.html\r\n");
}

// A link value over 2 MiB, which no browser follows, is '!' and shown by
// its first kilobyte; one of 2 MiB is checked as any other; a base href
// over 2 MiB is ignored, as a browser ignores a base it cannot parse.
TEST_F(WebCheckCommandTest, LinksOver2MiBAreBrokenAndShownByTheirStart) {
  constexpr std::size_t kLongest = std::size_t{2} << 20;
  const std::string query = "clean.html?" + std::string(kLongest - 11, 'q');
  const std::string tooLong = query + "q";
  dir.Write("long.html", "<a href='" + query + "'>\n<a href='" + tooLong + "'>\n<img srcset='" +
                             tooLong + " 2x, public/img/logo.png'>");
  EXPECT_EQ(Run({"--web", "--show-ok", "--format", "json", "long.html"}), kExitProblems);
  const std::string shown = query.substr(0, 1024) + "... (over 2 MiB, not checked)";
  EXPECT_NE(out.str().find("\"line\":1,\"link\":\"" + query + "\""), std::string::npos);
  EXPECT_NE(out.str().find("\"marker\":\"!\",\"document\":\"long.html\",\"line\":2,\"link\":\"" +
                           shown + "\",\"depth\":0,\"reason\":\"link over 2 MiB\",\"column\":10," +
                           "\"endColumn\":" + std::to_string(10 + tooLong.size()) + "}\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("\"line\":3,\"link\":\"" + shown + "\""), std::string::npos);
  EXPECT_NE(out.str().find("\"marker\":\"*\",\"document\":\"long.html\",\"line\":3,\"link\":"
                           "\"public/img/logo.png\""),
            std::string::npos);
  EXPECT_LT(out.str().size(), query.size() + 8192);  // only the link checked is whole

  // A picture inline is never asked of a server, however large: ':' as a
  // small one, not a broken link; an http URL of that size is broken.
  const std::string picture = "data:image/png;base64," + std::string(kLongest, 'A');
  dir.Write("inline.html", "<img src='" + picture + "'>\n<a href='https://example.org/?" +
                               std::string(kLongest, 'q') + "'>");
  EXPECT_EQ(Run({"--web", "--show-all", "inline.html"}), kExitProblems);
  EXPECT_TRUE(out.str().starts_with(": inline.html (1): data:image/png;base64,AAAA"))
      << out.str().substr(0, 80);
  EXPECT_NE(out.str().find("\n! inline.html (2): https://example.org/?q"), std::string::npos);

  dir.Write("base.html",
            "<base href='public/" + std::string(kLongest, 'b') + "/'><a href=clean.html>");
  EXPECT_EQ(Run({"--web", "--show-ok", "base.html"}), kExitClean);
  EXPECT_EQ(out.str(), "* base.html (1): clean.html\n");
}

// libcurl and its libraries are loaded by the first URL a run asks, and not
// by one that asks none, --external or not.
TEST_F(WebCheckCommandTest, LibcurlIsLoadedOnlyForAUrlToAsk) {
  auto loaded = [] {
    void* library = ::dlopen(web::kCurlSoname, RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
      ::dlclose(library);  // only the count that RTLD_NOLOAD added
    return library != nullptr;
  };
  if (loaded())
    GTEST_SKIP() << "an earlier test of this process loaded " << web::kCurlSoname;
  EXPECT_EQ(Run({"--web", "public"}), kExitProblems);
  EXPECT_EQ(Run({"--web", "--external", "--show-all", "--include-external", "^https://nowhere\\.",
                 "public"}),
            kExitProblems);
  EXPECT_NE(out.str().find(": public/index.html (4): https://example.org/"), std::string::npos)
      << out.str();  // not asked
  EXPECT_FALSE(loaded());
}

}  // namespace
}  // namespace zarvinek

namespace zarvinek {
namespace {

// Markdown pages read ahead by workers give the verdicts, in the order,
// of a run without them; cmark-gfm is not read by two threads at once.
TEST_F(WebCheckCommandTest, MarkdownPagesReadAheadGiveTheSameVerdicts) {
  constexpr int kPages = 80;
  for (int i = 0; i < kPages; ++i) {
    std::string page = "# Page " + std::to_string(i) + "\n\n## Part two\n\n";
    for (int next : {i + 1, i + 7, i * 3}) {
      page += "[n](p" + std::to_string(next % kPages) + ".md#part-two) ";
      page += "[b](p" + std::to_string(next % kPages) + ".md#part-three) https://example.org/\n";
    }
    page += "<a href=\"gone" + std::to_string(i) + ".md\">x</a> ![i](p0.md)\n";
    dir.Write("md/p" + std::to_string(i) + ".md", page);
  }
  std::string alone;
  for (const char* jobs : {"1", "4"}) {
    EXPECT_EQ(
        Run({"--web", "--follow", "--show-all", "--summary=never", "--jobs", jobs, "md/p0.md"}),
        kExitProblems)
        << err.str();
    if (alone.empty())
      alone = out.str();
    else
      EXPECT_EQ(out.str(), alone);
  }
  EXPECT_NE(alone.find("! md/p0.md (5): p1.md#part-three"), std::string::npos) << alone;
  EXPECT_NE(alone.find("! md/p79.md (8): gone79.md"), std::string::npos) << alone;
}

}  // namespace
}  // namespace zarvinek
