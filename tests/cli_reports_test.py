"""zarvinek-check's reports read by real parsers: the JSON Lines by Python's
json module, the SARIF log by the SARIF Multitool's validator; and the
progress line, which only a terminal gets.

Run by ctest with ZARVINEK_CHECK naming the program and SARIF_MULTITOOL the
validator, MANUAL_PAGE the source of the manual page; one test class per
argument (JsonReportTest, SarifReportTest, WebReportTest, ManualPageTest,
ProgressTest, SarifOverTimeTest)."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

from pty_run import run_on_terminal

PROGRAM = os.environ.get("ZARVINEK_CHECK", "zarvinek-check")
# The program speaks the language of the locale; these tests read English.
os.environ["LC_ALL"] = "C"
os.environ.pop("LANGUAGE", None)
MULTITOOL = os.environ.get("SARIF_MULTITOOL", "")
MANUAL_PAGE = os.environ.get("MANUAL_PAGE", "")

# A site with every verdict, a link whose bytes are not UTF-8 (code page
# 1250 "é" and a stray 0xFF), a link that differs from its file only in
# case, documents whose names need percent-encoding, nested directories and
# symbolic links.
SITE = {
    "site/index.html": b'<A HREF="page.html">\n<IMG SRC="img/logo.png">\n<A HREF="#top">\n'
                       b'<A HREF="mailto:jana@example.cz">\n<A HREF="Sub/Page.HTML">\n'
                       b'<A HREF="caf\xe9\xff.html">\n<A HREF="my page%.html">\n'
                       b'<A HREF="\xe8l\xe1nek.html">\n<A HREF="sub/">',
    "site/page.html": b'<A HREF="index.html"><A HREF="missing.html">',
    "site/my page%.html": b'\n\n<IMG SRC="gone.png">',
    "site/\xe8l\xe1nek.html".encode("latin-1").decode("utf-8", "surrogateescape"):
        b'<A HREF="nic.html">',
    "site/img/logo.png": b"",
    "site/img/old/unused.png": b"",
    "site/sub/page.html": b"",
    "site/lonely.html": b"",
    "outside/x.html": b"",
}
EXPECTED_ORPHANS = ["site/alias.html", "site/img/old/unused.png", "site/lonely.html"]


def make_site(root):
    for name, data in SITE.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    os.symlink("lonely.html", os.path.join(root, "site/alias.html"))
    os.symlink("../outside", os.path.join(root, "site/elsewhere"))


def run(args, cwd, **kwargs):
    return subprocess.run([PROGRAM] + args, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False, **kwargs)


def as_bytes(text):
    """The bytes that a JSON string of the report stands for."""
    return text.encode("utf-8", "surrogateescape")


class SiteTestCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="zarvinek-reports-")
        self.root = self._dir.name
        make_site(self.root)

    def tearDown(self):
        self._dir.cleanup()

    def check(self, *args):
        result = run(list(args) + ["--follow", "--show-all", "--orphans", "site",
                                   "site/index.html", "site/gone.html"], self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, "zarvinek-check: cannot open the HTML document "
                         "'site/gone.html'\n".encode())
        return result.stdout


class JsonReportTest(SiteTestCase):
    def test_every_line_is_a_json_object_in_utf8(self):
        text = self.check("--format", "json").decode("utf-8")  # strict: fails on a bad byte
        objects = [json.loads(line) for line in text.splitlines()]
        verdicts = [o for o in objects if "marker" in o]
        self.assertEqual({v["marker"] for v in verdicts}, set("*!#:@"))
        for v in verdicts:
            keys = {"type", "marker", "document", "line", "link", "depth", "column", "endColumn"}
            if v["marker"] in "*!@":
                keys.add("target")
            if "hint" in v:
                keys.add("hint")
            if v is objects[0]:
                keys.add("schema")
            self.assertEqual(set(v), keys, v)

        links = [as_bytes(v["link"]) for v in verdicts]
        self.assertIn(b"caf\xe9\xff.html", links)  # every byte comes back
        cp1250_document = [v for v in verdicts if as_bytes(v["document"]) ==
                           b"site/\xe8l\xe1nek.html"]
        self.assertEqual([as_bytes(v["target"]) for v in cp1250_document], [b"site/nic.html"])

        hinted = [v for v in verdicts if "hint" in v]
        self.assertEqual([(v["link"], v["hint"]) for v in hinted],
                         [("Sub/Page.HTML", "site/sub/page.html")])

        self.assertEqual([o["orphan"] for o in objects if "orphan" in o], EXPECTED_ORPHANS)
        self.assertEqual([o for o in objects if "error" in o], [{
            "type": "error", "error": "cannot open the HTML document 'site/gone.html'",
            "document": "site/gone.html"}])
        self.assertEqual(list(objects[-1]), ["type", "statistics"])
        stats = objects[-1]["statistics"]
        self.assertEqual(stats["linksFound"], len(verdicts))
        self.assertEqual(stats["brokenCount"], sum(v["marker"] == "!" for v in verdicts))
        self.assertEqual(stats["linksFound"],
                         sum(stats[k] for k in ("okCount", "brokenCount", "sameDocumentCount",
                                                "uncheckedCount", "alreadyCheckedCount")))
        self.assertEqual(stats["orphanFiles"], len(EXPECTED_ORPHANS))


class SarifReportTest(SiteTestCase):
    def test_log_content(self):
        log = json.loads(self.check("--format", "sarif").decode("utf-8"))
        self.assertEqual(log["version"], "2.1.0")
        (the_run,) = log["runs"]
        driver = the_run["tool"]["driver"]
        version = run(["--version"], self.root).stdout.decode().split()[-1]
        self.assertEqual((driver["name"], driver["version"]), ("zarvinek-check", version))
        self.assertEqual([r["id"] for r in driver["rules"]],
                         ["broken-link", "orphan-file", "unopened-document"])
        self.assertEqual(the_run["originalUriBaseIds"]["SRCROOT"]["uri"],
                         "file://" + os.path.realpath(self.root) + "/")

        def location(result):
            return result["locations"][0]["physicalLocation"]

        broken = [r for r in the_run["results"] if r["ruleId"] == "broken-link"]
        found = {(location(r)["artifactLocation"]["uri"], location(r)["region"]["startLine"],
                  as_bytes(r["properties"]["link"])) for r in broken}
        self.assertEqual(found, {
            ("site/index.html", 5, b"Sub/Page.HTML"),
            ("site/index.html", 6, b"caf\xe9\xff.html"),
            ("site/index.html", 9, b"sub/"),
            ("site/page.html", 1, b"missing.html"),
            ("site/my%20page%25.html", 3, b"gone.png"),
            ("site/%E8l%E1nek.html", 1, b"nic.html"),
        })
        for r in broken:
            self.assertEqual(location(r)["artifactLocation"]["uriBaseId"], "SRCROOT")
            self.assertEqual(r["level"], "error")
        (hinted,) = [r for r in broken if "hint" in r["properties"]]
        self.assertEqual(hinted["properties"]["hint"], "site/sub/page.html")
        self.assertIn("'Sub/Page.HTML'", hinted["message"]["text"])
        self.assertIn("'site/sub/page.html'", hinted["message"]["text"])

        orphans = [location(r)["artifactLocation"]["uri"] for r in the_run["results"]
                   if r["ruleId"] == "orphan-file"]
        self.assertEqual(orphans, EXPECTED_ORPHANS)

        (unopened,) = [r for r in the_run["results"] if r["ruleId"] == "unopened-document"]
        self.assertEqual(driver["rules"][unopened["ruleIndex"]]["id"], "unopened-document")
        self.assertEqual(location(unopened)["artifactLocation"]["uri"], "site/gone.html")
        self.assertEqual(unopened["level"], "error")
        self.assertFalse(the_run["invocations"][0]["executionSuccessful"])

    def validate(self, log, *options):
        """The results of the SARIF Multitool's validator on the log."""
        self.assertTrue(MULTITOOL and os.path.exists(MULTITOOL),
                        "SARIF_MULTITOOL must name the installed validator")
        log_path = os.path.join(self.root, "report.sarif")
        with open(log_path, "wb") as f:
            f.write(log)
        verdict_path = os.path.join(self.root, "validation.sarif")
        # The validator is a .NET program: without ICU's locale data, which it
        # does not need here, it is to run all the same.
        env = dict(os.environ, DOTNET_CLI_TELEMETRY_OPTOUT="1",
                   DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1")
        done = subprocess.run([MULTITOOL, "validate", log_path, "--output", verdict_path,
                               "--log", "ForceOverwrite"] + list(options),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                              check=False, timeout=600)
        output = done.stdout.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, output)
        with open(verdict_path, encoding="utf-8-sig") as f:
            validation = json.load(f)
        return validation["runs"][0].get("results", []), output

    def test_multitool_finds_no_error(self):
        results, output = self.validate(self.check("--format", "sarif"))
        errors = [r for r in results if r.get("level", "warning") == "error"]
        self.assertEqual(errors, [], output)
        print(output, file=sys.stderr)  # its warnings, for the reader of the log

    def test_github_code_scanning_finds_nothing_missing(self):
        log = self.check("--format", "sarif")
        results, output = self.validate(log, "--rule-kind", "Gh")
        self.assertEqual(results, [], output)
        for rule in json.loads(log)["runs"][0]["tool"]["driver"]["rules"]:
            for key in ("shortDescription", "fullDescription", "help"):
                self.assertTrue(rule[key]["text"], (rule["id"], key))

    def test_results_beyond_githubs_limit_are_counted_not_written(self):
        # With --depth 0 no target is recorded, so each of the links to the
        # same missing files is tested anew and is broken again.
        links = 30000
        with open(os.path.join(self.root, "many.html"), "wb") as f:
            f.write(b"".join(b'<IMG SRC="gone%d.png">\n' % (i % 100) for i in range(links)))
        result = run(["--depth", "0", "--format", "sarif", "many.html"], self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        (the_run,) = json.loads(result.stdout)["runs"]
        self.assertEqual(len(the_run["results"]), 25000)
        self.assertEqual(the_run["results"][-1]["locations"][0]["physicalLocation"]["region"],
                         {"startLine": 25000, "startColumn": 11, "endColumn": 21})
        self.assertEqual(the_run["properties"]["statistics"]["brokenCount"], links)
        (invocation,) = the_run["invocations"]
        self.assertTrue(invocation["executionSuccessful"])
        (note,) = invocation["toolExecutionNotifications"]
        self.assertEqual(note["level"], "warning")
        self.assertEqual(note["properties"], {"resultsWritten": 25000, "resultsLeftOut": 5000})
        self.assertIn("5000 more were left out", note["message"]["text"])


class WebReportTest(SiteTestCase):
    """The reports of web mode (--web), over the same site given as a directory."""

    validate = SarifReportTest.validate

    def run_web(self, *args):
        result = run(["--web"] + list(args) + ["site"], self.root)
        return result

    def test_json_carries_reason_target_and_mode(self):
        result = self.run_web("--format", "json", "--show-all")
        self.assertEqual(result.returncode, 1, result.stderr)
        records = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        broken = {(r["document"], as_bytes(r["link"])): (r["reason"], as_bytes(r.get("target", "")))
                  for r in records if r.get("marker") == "!"}
        # The index declares no encoding and is not UTF-8: a browser reads it
        # in windows-1252, and its links lead to names in UTF-8, so that the
        # file of the name in code page 1250 is not found either.
        self.assertEqual(broken, {
            ("site/index.html", b"Sub/Page.HTML"): ("case hint", b"site/Sub/Page.HTML"),
            ("site/index.html", b"caf\xc3\xa9\xc3\xbf.html"):
                ("missing", b"site/caf\xc3\xa9\xc3\xbf.html"),
            ("site/index.html", b"\xc3\xa8l\xc3\xa1nek.html"):
                ("missing", b"site/\xc3\xa8l\xc3\xa1nek.html"),
            ("site/index.html", b"sub/"): ("directory without an index file", b"site/sub/"),
            ("site/page.html", b"missing.html"): ("missing", b"site/missing.html"),
            ("site/my page%.html", b"gone.png"): ("missing", b"site/gone.png"),
            ("site/\xe8l\xe1nek.html".encode("latin-1").decode("utf-8", "surrogateescape"),
             b"nic.html"): ("missing", b"site/nic.html"),
        })
        (hinted,) = [r for r in records if "hint" in r]
        self.assertEqual(hinted["hint"], "site/sub/page.html")
        (external,) = [r for r in records if r.get("marker") == ":"]
        self.assertEqual((external["reason"], external["target"]),
                         ("external", "mailto:jana@example.cz"))
        statistics = records[-1]["statistics"]
        self.assertEqual(statistics["mode"], "web")
        self.assertEqual(statistics["brokenCount"], 7)
        self.assertEqual(statistics["alreadyCheckedCount"], 0)

    def test_sarif_log_is_valid_and_carries_reasons(self):
        result = self.run_web("--format", "sarif", "--orphans", "site")
        self.assertEqual(result.returncode, 1, result.stderr)
        (the_run,) = json.loads(result.stdout)["runs"]
        self.assertEqual(the_run["properties"]["mode"], "web")
        reasons = sorted(r["properties"]["reason"] for r in the_run["results"]
                         if r["ruleId"] == "broken-link")
        self.assertEqual(reasons, ["case hint", "directory without an index file"] +
                         ["missing"] * 5)
        for options in ((), ("--rule-kind", "Gh")):
            results, output = self.validate(result.stdout, *options)
            self.assertEqual([r for r in results if r.get("level", "warning") == "error"], [],
                             output)

    def test_columns_of_links_in_json_and_sarif(self):
        # UTF-16 units: é one, the emoji two, the byte \xff one, as JSON writes it.
        page = "caf\u00e9 \U0001F600 <a href='gone.html'>\n\xff <img\tsrc=x.png><meta charset=utf-8>"
        os.mkdir(os.path.join(self.root, "cols"))
        with open(os.path.join(self.root, "cols", "p.html"), "wb") as f:
            f.write(page.encode("utf-8").replace("\u00ff".encode("utf-8"), b"\xff"))
        result = run(["--web", "--format", "json", "cols/p.html"], self.root)
        records = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        self.assertEqual([(r["line"], r["column"], r["endColumn"]) for r in records[:-2]],
                         [(1, 18, 27), (2, 12, 17)])
        sarif = run(["--web", "--format", "sarif", "cols/p.html"], self.root)
        (the_run,) = json.loads(sarif.stdout)["runs"]
        self.assertEqual(the_run["columnKind"], "utf16CodeUnits")
        regions = [r["locations"][0]["physicalLocation"]["region"] for r in the_run["results"]]
        self.assertEqual(regions, [{"startLine": 1, "startColumn": 18, "endColumn": 27},
                                   {"startLine": 2, "startColumn": 12, "endColumn": 17}])
        results, output = self.validate(sarif.stdout, "--rule-kind", "Gh")
        self.assertEqual([r for r in results if r.get("level", "warning") == "error"], [], output)
        # The text lines do not change.
        text = run(["--web", "cols/p.html"], self.root)
        self.assertEqual(text.stdout.decode("utf-8", "surrogateescape").splitlines()[0],
                         "! cols/p.html (1): gone.html  \u2014 missing: cols/gone.html")

    def test_dump_in_each_format(self):
        text = self.run_web("--dump")
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn(b"site/index.html (2): img src: img/logo.png -> local site/img/logo.png\n",
                      text.stdout)
        records = [json.loads(line) for line in
                   self.run_web("--dump", "--format", "json").stdout.decode().splitlines()]
        self.assertIn({"type": "link", "document": "site/index.html", "line": 7, "element": "a",
                       "attribute": "href", "value": "my page%.html", "kind": "local",
                       "decoded": "site/my page%.html"}, records)
        sarif = self.run_web("--dump", "--format", "sarif")
        (the_run,) = json.loads(sarif.stdout)["runs"]
        self.assertTrue(the_run["results"])
        self.assertEqual({r["ruleId"] for r in the_run["results"]}, {"found-link"})
        self.assertIn({"element": "a", "attribute": "href", "value": "my page%.html",
                       "kind": "local", "decoded": "site/my page%.html"},
                      [r["properties"] for r in the_run["results"]])
        results, output = self.validate(sarif.stdout)
        self.assertEqual([r for r in results if r.get("level", "warning") == "error"], [], output)
def keys_of(value):
    """Every key of every object inside `value`."""
    if isinstance(value, dict):
        return set(value) | {k for v in value.values() for k in keys_of(v)}
    if isinstance(value, list):
        return {k for v in value for k in keys_of(v)}
    return set()


class ManualPageTest(SiteTestCase):
    """The manual page, to which --help refers for the fields of the reports,
    names every field that zarvinek-check writes: each key of the JSON Lines,
    and of the SARIF log the rules and what is zarvinek-check's own (the
    properties of a result and of the run); the rest is SARIF's."""

    def words_of_the_page(self):
        with open(MANUAL_PAGE, encoding="utf-8") as f:
            text = f.read().replace("\\-", "-")
        return set(re.findall(r"[A-Za-z][A-Za-z-]*", text))

    def test_every_json_field_is_described(self):
        fields = set()
        for line in self.check("--format", "json").decode("utf-8").splitlines():
            fields |= keys_of(json.loads(line))
        self.assertEqual(sorted(fields - self.words_of_the_page()), [])

    def test_every_json_field_of_web_mode_is_described(self):
        fields = set()
        for args in (["--web", "--follow", "--show-all", "--orphans", "site"], ["--web", "--dump"]):
            result = run(args + ["--format", "json", "site/index.html", "site/gone.html"],
                         self.root)
            for line in result.stdout.decode("utf-8").splitlines():
                fields |= keys_of(json.loads(line))
        self.assertEqual(sorted(fields - self.words_of_the_page()), [])

    def test_every_sarif_field_of_our_own_is_described(self):
        (the_run,) = json.loads(self.check("--format", "sarif").decode("utf-8"))["runs"]
        fields = keys_of(the_run.get("properties", {}))
        for result in the_run["results"]:
            fields |= keys_of(result.get("properties", {})) | {result["ruleId"]}
        fields |= {rule["id"] for rule in the_run["tool"]["driver"]["rules"]}
        self.assertEqual(sorted(fields - self.words_of_the_page()), [])
        self.assertIn("zarvinek-check(1)", run(["--help"], self.root).stdout.decode())


class ProgressTest(unittest.TestCase):
    """A site big enough for the run to take a while: each document holds
    many links to the same image and one to the next document."""

    DOCUMENTS = 300
    LINKS = 2000

    @classmethod
    def setUpClass(cls):
        cls._dir = tempfile.TemporaryDirectory(prefix="zarvinek-progress-")
        cls.root = cls._dir.name
        images = b'<IMG SRC="x.png">\n' * cls.LINKS
        for i in range(cls.DOCUMENTS):
            with open(os.path.join(cls.root, f"d{i}.html"), "wb") as f:
                f.write(images + f'<A HREF="d{i + 1}.html">\n'.encode())
        open(os.path.join(cls.root, "x.png"), "wb").close()

    @classmethod
    def tearDownClass(cls):
        cls._dir.cleanup()

    ARGS = ["--follow", "d0.html"]

    def test_nothing_on_a_pipe(self):
        result = run(self.ARGS, self.root)
        self.assertEqual(result.returncode, 1)  # the last document's link is broken
        self.assertEqual(result.stderr, b"")

    def run_on_terminal(self, args):
        """Runs with standard error on a pseudo-terminal; returns what
        reached the terminal and the time taken."""
        shown, _, elapsed = run_on_terminal([PROGRAM] + args, self.root)
        return shown, elapsed

    def test_status_line_drawn_in_place_and_erased(self):
        shown, elapsed = self.run_on_terminal(self.ARGS)
        drawing = rb"\r\x1b\[Kzarvinek-check: \d+/\d+ documents, \d+ links, \d+ broken, \d+:\d\d"
        self.assertRegex(shown, rb"\A(" + drawing + rb")*(\r\x1b\[K)?\Z")
        if shown:
            self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-80:])  # erased at the end
        elif elapsed > 1.0:  # long enough that a line was due
            self.fail("no progress line during a run of %.1f s" % elapsed)

    def test_nothing_with_quiet(self):
        shown, _ = self.run_on_terminal(["--quiet"] + self.ARGS)
        self.assertEqual(shown, b"")


class SarifOverTimeTest(unittest.TestCase):
    """What GitHub's code scanning needs to keep one alert per problem."""

    def sarif(self, cwd, *args):
        result = run(["--web", "--format", "sarif"] + list(args), cwd)
        self.assertEqual(result.returncode, 1, result.stderr)
        return json.loads(result.stdout)["runs"][0]

    def fingerprints(self, the_run):
        return [r["partialFingerprints"]["zarvinekLink/v1"] for r in the_run["results"]]

    def test_fingerprints_stay_where_the_folder_and_the_lines_move(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            for root in (first, second):
                make_site(root)
            # The second copy has its links a line lower.
            with open(os.path.join(second, "site/page.html"), "rb") as f:
                page = f.read()
            with open(os.path.join(second, "site/page.html"), "wb") as f:
                f.write(b"<!-- moved -->\n" + page)
            runs = [self.sarif("/", os.path.join(root, "site")) for root in (first, second)]
            runs.append(self.sarif(first, "site"))
            prints = [self.fingerprints(r) for r in runs]
            self.assertEqual(len(set(prints[0])), len(prints[0]))  # one per problem
            self.assertEqual(prints[0], prints[1])
            self.assertEqual(prints[0], prints[2])
            lines = [[r["locations"][0]["physicalLocation"]["region"].get("startLine")
                      for r in the_run["results"]] for the_run in runs[:2]]
            self.assertNotEqual(lines[0], lines[1])

    def test_paths_relative_to_the_working_directory(self):
        with tempfile.TemporaryDirectory() as root:
            make_site(root)
            real = os.path.realpath(root)
            for args in (["site"], [os.path.join(real, "site")]):
                with self.subTest(args=args):
                    the_run = self.sarif(root, *args)
                    self.assertEqual(the_run["invocations"][0]["workingDirectory"]["uri"],
                                     "file://" + real + "/")
                    self.assertEqual(the_run["originalUriBaseIds"]["SRCROOT"]["uri"],
                                     "file://" + real + "/")
                    locations = {(l["uri"], l.get("uriBaseId")) for l in (
                        r["locations"][0]["physicalLocation"]["artifactLocation"]
                        for r in the_run["results"])}
                    self.assertIn(("site/page.html", "SRCROOT"), locations)
                    self.assertTrue(all(base == "SRCROOT" for _, base in locations), locations)

    def test_every_rule_has_its_help_in_markdown(self):
        with tempfile.TemporaryDirectory() as root:
            make_site(root)
            for args in (["--web", "--orphans", "site", "site"], ["site/index.html"]):
                result = run(["--format", "sarif"] + args, root)
                for rule in json.loads(result.stdout)["runs"][0]["tool"]["driver"]["rules"]:
                    with self.subTest(rule=rule["id"], args=args):
                        self.assertTrue(rule["help"]["text"])
                        self.assertIn("`", rule["help"]["markdown"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
