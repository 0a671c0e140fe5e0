"""The reports that CI services show, read as those services read them:
GitHub's workflow commands, the step summary by a CommonMark parser
(cmark-gfm), JUnit XML by xmllint against tests/junit.xsd, and the HTML page
in headless Chromium, sorted and filtered through its DOM.

Run by ctest with ZARVINEK_CHECK naming the program; one test class per
argument (ReportOptionTest, GithubReportTest, MarkdownReportTest,
JunitReportTest, HtmlReportTest, JsonSchemaTest); JsonSchemaTest needs
python3-jsonschema and reads docs/report.schema.json."""

import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PROGRAM = os.environ.get("ZARVINEK_CHECK", "zarvinek-check")
HERE = os.path.dirname(os.path.abspath(__file__))
os.environ["LC_ALL"] = "C"
os.environ.pop("LANGUAGE", None)

# A page whose name needs escaping everywhere, links to a missing file with
# Markdown's, HTML's and GitHub's special characters, a fragment that names
# nothing, a URL with a password, and pages without a broken link.
HOSTILE = "a|b*<c>&`_%,:.html"
HOSTILE_LINK = HOSTILE.replace("%", "%25")  # as the page writes it
SITE = {
    "site/index.html": '<a href="page.html">p</a>\n<a href="gone.html">g</a>\n'
                       '<a href="page.html#nowhere">f</a>\n<a href="page.html#here">h</a>\n'
                       '<a href="%s">x</a>\n<a href="https://jana:secret@example.org/">u</a>\n'
                       % HOSTILE.replace("&", "&amp;").replace("<", "&lt;").replace("%", "%25"),
    "site/page.html": '<p id="here">\n<a href="index.html">i</a>\n<a href="gone.html">g</a>\n',
    "site/%s" % "x,y:z%.html": '\n\n<img src="missing.png">\n',
    "site/clean.html": '<a href="index.html">i</a>\n',
}


def make_site(root, site=SITE):
    for name, text in site.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(args, cwd):
    return subprocess.run([PROGRAM] + args, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)


class SiteTestCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="zarvinek-ci-")
        self.root = self._dir.name
        make_site(self.root)

    def tearDown(self):
        self._dir.cleanup()

    def report(self, form, *args):
        result = run(["--web", "--format", form] + list(args) + ["site"], self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        return result.stdout.decode("utf-8")


class ReportOptionTest(SiteTestCase):
    def test_text_and_reports_in_one_run(self):
        os.mkdir(os.path.join(self.root, "out"))
        result = run(["--web", "-o", "lines.txt", "--report", "json=r.jsonl",
                      "--report", "junit=out/r.xml", "site"], self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"! site/index.html (2): gone.html", result.stdout)
        with open(os.path.join(self.root, "lines.txt"), "rb") as f:
            self.assertIn(b"! site/index.html (2): gone.html\r\n", f.read())
        with open(os.path.join(self.root, "r.jsonl"), encoding="utf-8") as f:
            records = [json.loads(line) for line in f]
        self.assertEqual(records[-1]["statistics"]["brokenCount"], 5)
        ElementTree.parse(os.path.join(self.root, "out/r.xml"))

    def test_a_report_instead_of_the_lines(self):
        result = run(["--web", "--report", "github", "--report", "markdown=s.md", "site"],
                     self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stdout.startswith(b"::"), result.stdout)
        self.assertNotIn(b"! site/", result.stdout)

    def test_refused(self):
        cases = [
            (["--report", "github", "--format", "json"], "only one report can go to standard"),
            (["--report", "text=x"], "unknown report format 'text'"),
            (["--report", "yaml=x"], "unknown report format 'yaml'"),
            (["--report", "json="], "names no file"),
            (["--format", "csv"], "unknown format 'csv'"),
            (["--report", "json=no/such/dir/r.json"], "no/such/dir/r.json"),
            (["--report", "json=site/clean.html"], "the report file 'site/clean.html' is"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(["--web"] + args + ["site"], self.root)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message.encode(), result.stderr)
                self.assertEqual(result.stdout, b"")
        with open(os.path.join(self.root, "site/clean.html"), encoding="utf-8") as f:
            self.assertEqual(f.read(), SITE["site/clean.html"])

    def test_old_rules(self):
        result = run(["--report", "junit=r.xml", "--report", "github=g.txt", "site/page.html"],
                     self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        suite = ElementTree.parse(os.path.join(self.root, "r.xml")).getroot()[0]
        self.assertEqual([c.get("name") for c in suite], ["site/page.html"])
        with open(os.path.join(self.root, "g.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "::error file=site/page.html,line=3,col=10,endColumn=19,"
                             "title=Broken link::'gone.html' is broken (cannot be opened): site/gone.html\n")


class GithubReportTest(SiteTestCase):
    def test_annotations(self):
        lines = self.report("github").splitlines()
        self.assertEqual(lines, [
            "::error file=site/index.html,line=2,col=10,endColumn=19,title=Broken link::"
            "'gone.html' is broken (missing): site/gone.html",
            "::warning file=site/index.html,line=3,col=10,endColumn=27,title=Broken fragment::"
            "'page.html#nowhere' is broken (fragment): site/page.html",
            "::error file=site/index.html,line=5,col=10,endColumn=37,title=Broken link::"
            "'a|b*<c>&`_%2525,:.html' is broken (missing): site/a|b*<c>&`_%25,:.html",
            "::error file=site/page.html,line=3,col=10,endColumn=19,title=Broken link::"
            "'gone.html' is broken (missing): site/gone.html",
            "::error file=site/x%2Cy%3Az%25.html,line=3,col=11,endColumn=22,title=Broken link::"
            "'missing.png' is broken (missing): site/missing.png",
        ])

    def test_fragments_as_errors_and_absolute_paths(self):
        lines = self.report("github", "--fragments-are-errors").splitlines()
        self.assertTrue(lines[1].startswith("::error file=site/index.html,line=3,"), lines)
        result = run(["--web", "--format", "github", os.path.join(self.root, "site")], self.root)
        self.assertIn("::error file=site/index.html,line=2,",
                      result.stdout.decode("utf-8"))

    def test_links_beyond_fifty_are_one_notice(self):
        links = "".join('<a href="gone%d.html">x</a>\n' % i for i in range(120))
        make_site(self.root, {"many/index.html": links})
        result = run(["--web", "--format", "github", "many"], self.root)
        lines = result.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 51)
        self.assertTrue(all(line.startswith("::error ") for line in lines[:50]))
        self.assertTrue(lines[49].startswith("::error file=many/index.html,line=50,"))
        self.assertRegex(lines[50], r"^::notice title=More broken links::70 more broken links ")


def cmark(text):
    return subprocess.run(["cmark-gfm", "--extension", "table", "--validate-utf8", "--unsafe"],
                          input=text.encode("utf-8"), stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8")


class TableCells(html.parser.HTMLParser):
    """The text of each cell of each table, and the text of each summary."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.summaries, self.items = [], [], []
        self._text = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.tables[-1].append([])
        elif tag in ("td", "th", "summary", "li"):
            self._text = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.tables[-1][-1].append(self._text)
        elif tag == "summary":
            self.summaries.append(self._text)
        elif tag == "li":
            self.items.append(self._text)
        if tag in ("td", "th", "summary", "li"):
            self._text = None

    def handle_data(self, data):
        if self._text is not None:
            self._text += data


class MarkdownReportTest(SiteTestCase):
    def test_commonmark_shows_every_name_as_it_stands(self):
        page = TableCells()
        page.feed(cmark(self.report("markdown")))
        totals, targets = page.tables
        self.assertEqual(totals, [["Pages checked", "Links found", "Ok", "Broken", "Not checked"],
                                  ["4", "10", "4", "5", "1"]])
        self.assertEqual(targets, [
            ["Target", "Reason", "Links", "Pages"],
            ["site/gone.html", "missing", "2", "2"],
            ["site/page.html#nowhere", "fragment", "1", "1"],
            ["site/" + HOSTILE, "missing", "1", "1"],
            ["site/missing.png", "missing", "1", "1"],
        ])
        self.assertEqual(page.summaries, ["site/index.html: 3 broken links",
                                          "site/page.html: 1 broken link",
                                          "site/x,y:z%.html: 1 broken link"])
        self.assertIn("line 5: %s \u2014 missing (site/%s)" % (HOSTILE_LINK, HOSTILE), page.items)

    def test_no_broken_link(self):
        result = run(["--web", "--format", "markdown", "site/clean.html", "site/page.html"],
                     self.root)
        self.assertEqual(result.returncode, 1)
        make_site(self.root, {"ok/index.html": '<a href="index.html">i</a>'})
        result = run(["--web", "--format", "markdown", "ok"], self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        rendered = cmark(result.stdout.decode("utf-8"))
        self.assertIn("<h2>Link check: no broken links</h2>", rendered)
        self.assertNotIn("<details>", rendered)


class JunitReportTest(SiteTestCase):
    def validate(self, path):
        result = subprocess.run(["xmllint", "--noout", "--schema",
                                 os.path.join(HERE, "junit.xsd"), path],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        self.assertEqual(result.returncode, 0, result.stdout.decode())

    def test_valid_with_a_case_per_page_and_a_failure_per_link(self):
        result = run(["--web", "--report", "junit=r.xml", "site", "site/none.html"], self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        path = os.path.join(self.root, "r.xml")
        self.validate(path)
        suites = ElementTree.parse(path).getroot()
        (suite,) = suites
        cases = {case.get("name"): case for case in suite}
        self.assertEqual(sorted(cases), ["site/clean.html", "site/index.html", "site/none.html",
                                         "site/page.html", "site/x,y:z%.html"])
        self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("errors")),
                         ("5", "3", "1"))
        failures = [(f.get("type"), f.get("message")) for f in cases["site/index.html"]]
        self.assertEqual(failures, [
            ("missing", "line 2, column 10: 'gone.html' is broken (missing): site/gone.html"),
            ("fragment",
             "line 3, column 10: 'page.html#nowhere' is broken (fragment): site/page.html"),
            ("missing", "line 5, column 10: '%s' is broken (missing): site/%s"
             % (HOSTILE_LINK, HOSTILE)),
        ])
        # The text of a failure gives the place as editors read it.
        texts = [f.text for f in cases["site/index.html"]]
        self.assertTrue(texts[0].startswith("site/index.html:2:10: "), texts[0])
        self.assertEqual(len(cases["site/clean.html"]), 0)
        (error,) = cases["site/none.html"]
        self.assertEqual(error.tag, "error")

    def test_schema_refuses_what_it_should(self):
        # The schema itself is tested: a report that breaks its rules fails.
        bad = os.path.join(self.root, "bad.xml")
        for text in ['<testsuites><testsuite tests="1"><testcase name="a"/></testsuite>'
                     '</testsuites>',
                     '<testsuites><testsuite name="s" tests="1"><testcase name="a">'
                     '<oops/></testcase></testsuite></testsuites>']:
            with self.subTest(text=text):
                with open(bad, "w", encoding="utf-8") as f:
                    f.write(text)
                result = subprocess.run(["xmllint", "--noout", "--schema",
                                         os.path.join(HERE, "junit.xsd"), bad],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                self.assertNotEqual(result.returncode, 0)


# Run after the report's own script, in the page: types in the filter,
# clicks the heads of the columns, and writes what the table shows after
# each step into an element that --dump-dom then holds.
PROBE = """<script>
(function(){
function shown(){return Array.prototype.map.call(document.querySelectorAll('#table tbody tr'),
  function(tr){return Array.prototype.map.call(tr.cells,function(td){return td.textContent;});});}
var steps={all:shown()},filter=document.getElementById('filter'),heads=document.querySelectorAll('#table th');
filter.value='GONE';filter.dispatchEvent(new Event('input'));steps.filtered=shown();
steps.status=document.getElementById('shown').textContent;
filter.value='';filter.dispatchEvent(new Event('input'));
heads[2].click();heads[2].click();steps.byLineDown=shown().map(function(r){return r[2];});
heads[0].click();steps.byVerdict=shown().map(function(r){return r[0];});
steps.links=Array.prototype.map.call(document.querySelectorAll('a'),function(a){return a.href;});
var out=document.createElement('pre');out.id='probe';out.textContent=JSON.stringify(steps);
document.body.appendChild(out);
})();
</script>"""


def chromium(url, *extra):
    profile = tempfile.mkdtemp(prefix="zarvinek-chromium-")
    try:
        args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        return subprocess.run(args + list(extra) + [url], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=120).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


class Resources(html.parser.HTMLParser):
    """Every attribute that could load something."""

    def __init__(self):
        super().__init__()
        self.loads = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("src", "srcset", "data", "poster") or (tag == "link" and name == "href"):
                self.loads.append((tag, name, value))


@unittest.skipUnless(shutil.which("chromium"), "chromium is not installed")
class HtmlReportTest(SiteTestCase):
    def test_sorts_and_filters_in_chromium(self):
        page = self.report("html", "--show-all")
        resources = Resources()
        resources.feed(page)
        self.assertEqual(resources.loads, [])
        probed = os.path.join(self.root, "probed.html")
        with open(probed, "w", encoding="utf-8") as f:
            f.write(page.replace("</body>", PROBE + "</body>"))
        dom = chromium("file://" + probed, "--dump-dom").decode("utf-8")
        steps = json.loads(html.unescape(re.search(r'<pre id="probe">(.*?)</pre>', dom,
                                                   re.S).group(1)))
        self.assertEqual(len(steps["all"]), 10)
        self.assertEqual([(r[0], r[1], r[2], r[3]) for r in steps["filtered"]], [
            ("!", "site/index.html", "2", "gone.html"),
            ("!", "site/page.html", "3", "gone.html")])
        self.assertEqual(steps["status"], "2 of 2 matching (10 in all) shown")
        self.assertEqual(steps["byLineDown"], sorted(steps["byLineDown"], key=int, reverse=True))
        self.assertEqual(steps["byVerdict"], sorted(steps["byVerdict"]))
        self.assertIn([HOSTILE_LINK, "site/" + HOSTILE, "missing"],
                      [r[3:6] for r in steps["all"]])
        self.assertNotIn("secret", dom)
        page_uri = "file://" + os.path.realpath(self.root) + "/site/index.html"
        self.assertIn(page_uri, steps["links"])
        self.assertTrue(all(link.startswith("file://") for link in steps["links"]))


# The four Debian sites, from their index pages.
DEBIAN_SITES = ["/usr/share/doc/python3.11/html/index.html",
                "/usr/share/doc/libstdc++-12-doc/libstdc++/index.html",
                "/usr/share/doc/libboost1.81-doc/doc/html/index.html",
                "/usr/share/doc/cmake-doc/html/index.html"]


class JsonSchemaTest(unittest.TestCase):
    """Every record of the JSON Lines report holds to docs/report.schema.json."""

    @classmethod
    def setUpClass(cls):
        import jsonschema  # python3-jsonschema
        with open(os.path.join(HERE, "..", "docs", "report.schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        cls.validator = jsonschema.Draft202012Validator(schema)
        # The whole schema tries each kind in turn; a record is checked
        # against the kind that its type names, which says the same faster.
        cls.by_type = {
            kind: jsonschema.Draft202012Validator({"$defs": schema["$defs"],
                                                   "$ref": "#/$defs/" + kind})
            for kind in schema["properties"]["type"]["enum"]}

    def check_records(self, text):
        records = [json.loads(line) for line in text.splitlines()]
        self.assertEqual(records[0].get("schema"), 1)
        self.assertEqual([r for r in records[1:] if "schema" in r], [])
        for number, record in enumerate(records):
            whole = number < 200 or number == len(records) - 1
            validator = self.validator if whole else self.by_type.get(record.get("type"),
                                                                      self.validator)
            errors = list(validator.iter_errors(record))
            self.assertEqual(errors, [], record)
        self.assertEqual(records[-2]["type"], "summary")
        self.assertEqual(records[-1]["type"], "statistics")
        return records

    def test_the_debian_sites(self):
        for index in DEBIAN_SITES:
            if not os.path.exists(index):
                self.fail(index + " is missing: install its package")
            for mode in (["--web"], []):
                with self.subTest(site=index, mode=mode):
                    result = run(mode + ["--follow", "--show-all", "--list-files", "--format",
                                         "json", index], "/")
                    self.assertIn(result.returncode, (0, 1), result.stderr)
                    records = self.check_records(result.stdout.decode("utf-8"))
                    broken = [r for r in records if r.get("marker") == "!"]
                    self.assertEqual(records[-2]["brokenLinks"], len(broken))

    def test_every_kind_of_record(self):
        with tempfile.TemporaryDirectory(prefix="zarvinek-schema-") as root:
            make_site(root)
            for args in (["--web", "--orphans", "site", "site", "site/none.html"],
                         ["--web", "--dump", "site"],
                         ["--follow", "--show-all", "--list-files", "--orphans", "site",
                          "site/index.html", "site/none.html"]):
                with self.subTest(args=args):
                    result = run(["--format", "json"] + args, root)
                    types = {r["type"] for r in self.check_records(result.stdout.decode())}
                    self.assertLessEqual({"summary", "statistics"}, types)


if __name__ == "__main__":
    suite = sys.argv.pop(1) if len(sys.argv) > 1 else None
    unittest.main(defaultTest=suite)
