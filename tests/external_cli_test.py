"""zarvinek-check --web --external against the web servers of
external_server.py, on 127.0.0.1 only: the order of the output, the reports'
fields, the cache, the options and their errors, the progress line.

Run by ctest with ZARVINEK_CHECK naming the program and SARIF_MULTITOOL the
validator; one test class per argument."""

import ctypes
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from pty_run import run_on_terminal

PROGRAM = os.environ.get("ZARVINEK_CHECK", "zarvinek-check")
# The program speaks the language of the locale; these tests read English.
os.environ["LC_ALL"] = "C"
os.environ.pop("LANGUAGE", None)
MULTITOOL = os.environ.get("SARIF_MULTITOOL", "")
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "external_server.py")
SECRET = "Bearer s3cr3t-t0ken"


def end_with_parent():
    """In a child: the kernel ends it when this test ends, even if killed."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Servers:
    """external_server.py as a child, asked through its standard input."""

    def __init__(self, directory):
        self.process = subprocess.Popen([sys.executable, SERVER, directory],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        preexec_fn=end_with_parent)
        self.ports = {}
        for line in self.process.stdout:
            words = line.split()
            if words == ["ready"]:
                break
            if words[0] != "cert":
                self.ports[words[0]] = int(words[1])

    def url(self, path, listener="http"):
        return "http://127.0.0.1:%d%s" % (self.ports[listener], path)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().rstrip("\n")

    def requests(self, path):
        return int(self.ask("requests " + path))

    def stop(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


class ExternalTestCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="zarvinek-external-")
        self.root = self._dir.name
        self.servers = Servers(self.root)
        self.addCleanup(self.servers.stop)
        self.addCleanup(self._dir.cleanup)

    def write(self, name, text):
        with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self, *args, timeout=60):
        return subprocess.run([PROGRAM, "--web", "--external"] + list(args), cwd=self.root,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                              timeout=timeout)

    def site(self):
        """Two pages: local links and external ones, some URLs in both."""
        u = self.servers.url
        self.write("index.html", "\n".join([
            '<a href="page.html">',
            '<a href="%s">' % u("/status/404"),
            '<a href="%s">' % u("/ok"),
            '<a href="missing.html">',
            '<a href="%s#here">' % u("/page.html"),
            '<a href="%s">' % u("/status/404"),
            '<a href="mailto:jana@example.cz">',
        ]))
        self.write("page.html", "\n".join([
            '<img src="%s">' % u("/ok"),
            '<a href="%s#nowhere">' % u("/page.html"),
            '<a href="%s">' % u("/redirect/301/308"),
            '<a href="index.html">',
        ]))


class OutputTest(ExternalTestCase):
    def test_local_lines_first_then_each_url_in_the_order_of_its_first_link(self):
        self.site()
        result = self.run_check("--follow", "--show-all", "index.html")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, b"")
        u = self.servers.url
        self.assertEqual(result.stdout.decode().splitlines(), [
            "* index.html (1): page.html",
            "! index.html (4): missing.html  — missing: missing.html",
            ": index.html (7): mailto:jana@example.cz  — external, not checked",
            "* page.html (4): index.html",
            "! index.html (2): " + u("/status/404") + "  — 404 Not Found",
            "! index.html (6): " + u("/status/404") + "  — 404 Not Found",
            "* index.html (3): " + u("/ok"),
            "* page.html (1): " + u("/ok"),
            "* index.html (5): " + u("/page.html") + "#here",
            "! page.html (2): " + u("/page.html") + "#nowhere  — no id \"nowhere\" in "
            + u("/page.html"),
            "* page.html (3): " + u("/redirect/301/308"),
            "",
            u("/status/404") + " \u2014 404 Not Found \u2014 2 links on 1 page: index.html (2)",
            "missing.html \u2014 missing \u2014 1 link on 1 page: index.html (4)",
            u("/page.html") + "#nowhere \u2014 no such id \u2014 1 link on 1 page: page.html (2)",
            "broken links: 4; broken targets: 3; pages with broken links: 2 of 2",
        ])
        # One request a URL, however many links hold it; the page once, with
        # GET, for both of its fragments.
        self.assertEqual(self.servers.requests("/status/404"), 1)
        self.assertEqual(self.servers.requests("/ok"), 1)
        self.assertEqual(self.servers.ask("methods /page.html"), "GET")

    def test_all_ok_is_exit_status_0_and_the_statistics_count_external_links(self):
        self.write("index.html", '<a href="%s"><a href="%s">' % (
            self.servers.url("/ok"), self.servers.url("/head/405")))
        result = self.run_check("--stats", "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.decode()
        self.assertIn("Links that are ok (*): 2", text)
        self.assertIn("Links not checked (:): 0", text)

    def test_few_descriptors_give_fewer_connections_or_a_stop_never_a_verdict(self):
        # 40 URLs of a server that answers each; with few descriptors left
        # they are asked over fewer connections, and with none left for a
        # socket the run stops and says so instead of calling them broken.
        self.write("index.html", "\n".join(
            '<a href="%s">' % self.servers.url("/slow/0/%d" % i) for i in range(40)))
        def limit_to(descriptors):
            def limit():
                end_with_parent()
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
            return limit
        for descriptors, status in ((7, 2), (9, 2), (12, 0), (16, 0), (1024, 0)):
            result = subprocess.run([PROGRAM, "--web", "--external", "index.html"], cwd=self.root,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                                    timeout=60, preexec_fn=limit_to(descriptors))
            self.assertEqual(result.returncode, status, (descriptors, result.stderr))
            self.assertEqual(result.stdout, b"", descriptors)
            if status == 2:
                self.assertIn(b"too many open files (at most %d for this process, ulimit -n); "
                              b"the run stopped there" % descriptors, result.stderr)
            else:
                self.assertEqual(result.stderr, b"", descriptors)

    def test_without_external_they_stay_unchecked(self):
        self.write("index.html", '<a href="%s">' % self.servers.url("/status/404"))
        result = subprocess.run([PROGRAM, "--web", "--show-unchecked", "index.html"],
                                cwd=self.root, stdout=subprocess.PIPE, check=False)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode(),
                         ": index.html (1): %s  — external, not checked\n"
                         % self.servers.url("/status/404"))
        self.assertEqual(self.servers.requests("/status/404"), 0)

    def test_include_external_leaves_the_others_unchecked(self):
        self.write("index.html", '<a href="%s"><a href="%s">' % (
            self.servers.url("/status/404"), self.servers.url("/ok")))
        result = self.run_check("--show-all", "--include-external", "/ok$", "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().splitlines(), [
            ": index.html (1): " + self.servers.url("/status/404") + "  — external, not checked",
            "* index.html (1): " + self.servers.url("/ok"),
        ])
        self.assertEqual(self.servers.requests("/status/404"), 0)

    def test_a_server_that_never_answers_takes_the_timeout_given(self):
        self.write("index.html", '<a href="%s">' % self.servers.url("/", "silent"))
        start = time.monotonic()
        result = self.run_check("--format", "json", "--timeout", "0.3", "index.html")
        self.assertLess(time.monotonic() - start, 10)
        self.assertEqual(result.returncode, 1)
        verdict = json.loads(result.stdout.splitlines()[0])
        self.assertEqual(verdict["reason"], "timed out after 300 ms")
        self.assertNotIn("status", verdict)

    def test_a_server_that_asks_for_too_long_a_wait_is_rate_limited(self):
        self.write("index.html", '<a href="%s">' % self.servers.url("/retry-after/2/a"))
        result = self.run_check("--format", "json", "--max-retry-wait", "1", "index.html")
        self.assertEqual(result.returncode, 1, result.stderr)
        verdict = json.loads(result.stdout.splitlines()[0])
        self.assertEqual((verdict["marker"], verdict["status"], verdict["reason"]),
                         ("!", 429, "rate limited"))
        self.assertEqual(self.servers.requests("/retry-after/2/a"), 1)

    def test_accepted_statuses_and_host_tables_make_links_ok(self):
        u = self.servers.url
        port = self.servers.ports["http"]
        # The server answers each Retry-After URL once with 429: one for each run.
        page = '<a href="%s"><a href="%s"><a href="%s"><a href="%s">' % (
            u("/status/418"), u("/retry-after/3600/%s"), u("/status/404"),
            "http://localhost:%d/status/404" % port)
        self.write("index.html", page.replace("%s", "a"))
        before = self.run_check("--show-all", "--max-retry-wait", "1", "index.html")
        self.assertEqual(before.stdout.decode().splitlines()[:4], [
            "! index.html (1): " + u("/status/418") + "  — 418 I'm a teapot",
            "! index.html (1): " + u("/retry-after/3600/a") + "  — rate limited",
            "! index.html (1): " + u("/status/404") + "  — 404 Not Found",
            "! index.html (1): http://localhost:%d/status/404  — 404 Not Found" % port,
        ])
        self.write("index.html", page.replace("%s", "b"))
        self.write("checks.toml", '[hosts."LOCALHOST"]\naccept = "200..299,404"\n')
        after = self.run_check("--show-all", "--max-retry-wait", "1", "--accept",
                               "200..299,418,429", "--config", "checks.toml", "index.html")
        self.assertEqual(after.returncode, 1, after.stderr)
        self.assertEqual(after.stdout.decode().splitlines()[:4], [
            "* index.html (1): " + u("/status/418"),
            "* index.html (1): " + u("/retry-after/3600/b"),
            "! index.html (1): " + u("/status/404") + "  — 404 Not Found",
            "* index.html (1): http://localhost:%d/status/404" % port,
        ])
        config = subprocess.run([PROGRAM, "--config", "checks.toml", "--print-config"],
                                cwd=self.root, stdout=subprocess.PIPE, check=True)
        self.assertIn('[hosts."localhost"]  # checks.toml:1\naccept = "200..299,404"\n',
                      config.stdout.decode())

    def test_private_addresses_are_left_unchecked(self):
        port = self.servers.ports["http"]
        urls = [self.servers.url("/ok"), "http://localhost:%d/ok" % port,
                "http://0x7f.1:%d/ok" % port, "http://[::ffff:127.0.0.1]:%d/ok" % port]
        self.write("index.html", "".join('<a href="%s">' % url for url in urls))
        result = self.run_check("--exclude-private", "--format", "json", "--show-all",
                                "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        verdicts = [json.loads(line) for line in result.stdout.splitlines()[:-2]]
        self.assertEqual([(v["marker"], v["reason"]) for v in verdicts],
                         [(":", "not checked: a loopback, private or link-local address")] * 4)
        page = "".join('<a href="%s">' % url for url in urls)  # ASCII: a column a byte
        # 0x7f.1 is 127.0.0.1: its link is told with the first one's, of the same URL.
        self.assertEqual(sorted((v["column"], v["endColumn"]) for v in verdicts),
                         [(page.find(url) + 1, page.find(url) + 1 + len(url)) for url in urls])
        self.assertEqual(self.servers.requests("/ok"), 0)

    def test_headers_reach_the_server_and_nothing_else(self):
        self.write("index.html", '<a href="%s"><a href="%s">' % (
            self.servers.url("/ok"), self.servers.url("/status/500")))
        cache = os.path.join(self.root, "answers")
        for form in ("text", "json", "sarif"):
            result = self.run_check("--header", "Authorization: " + SECRET,
                                    "--header-host", r"127\.0\.0\.1", "--format", form,
                                    "--show-all", "--cache", cache, "--user-agent", "ci/1",
                                    "index.html")
            self.assertEqual(result.returncode, 1, result.stderr)
            with open(cache, "rb") as f:
                kept = f.read()
            for written in (result.stdout, result.stderr, kept):
                self.assertNotIn(SECRET.encode(), written)
                self.assertNotIn(b"s3cr3t", written)
        self.assertEqual(self.servers.ask("header /status/500 Authorization"), SECRET)
        self.assertEqual(self.servers.ask("header /status/500 User-Agent"), "ci/1")


    def test_a_password_of_a_url_is_sent_but_never_shown_nor_kept(self):
        with_password = self.servers.url("/ok").replace("://", "://jana:heslo@")
        self.write("index.html", '<a href="%s"><a href="%s">' % (
            with_password, with_password.replace("/ok", "/status/404")))
        cache = os.path.join(self.root, "answers")
        out = os.path.join(self.root, "out.txt")
        for form in ("text", "json", "sarif"):
            result = self.run_check("--format", form, "--show-all", "--cache", cache, "-o", out,
                                    "index.html")
            self.assertEqual(result.returncode, 1, result.stderr)
            with open(cache, "rb") as f:
                kept = f.read()
            with open(out, "rb") as f:
                saved = f.read()
            for written in (result.stdout, result.stderr, kept, saved):
                self.assertNotIn(b"heslo", written)
            self.assertIn(b"jana:***@", result.stdout)
            self.assertIn(b"jana:***@", kept)
        self.assertEqual(os.stat(cache).st_mode & 0o777, 0o600)
        self.assertEqual(self.servers.ask("header /status/404 Authorization"),
                         "Basic amFuYTpoZXNsbw==")  # jana:heslo


class ReportTest(ExternalTestCase):
    def test_json_carries_status_final_url_reason_and_cached(self):
        self.site()
        cache = os.path.join(self.root, "answers")
        args = ["--follow", "--show-ok", "--format", "json", "--cache", cache, "index.html"]
        first = [json.loads(line) for line in self.run_check(*args).stdout.splitlines()]
        external = [v for v in first if v.get("target", "").startswith("http")]
        by_link = {(v["document"], v["line"]): v for v in external}
        gone = by_link[("index.html", 2)]
        self.assertEqual((gone["marker"], gone["status"], gone["reason"], gone["cached"]),
                         ("!", 404, "HTTP 404 Not Found", False))
        self.assertEqual(gone["finalUrl"], self.servers.url("/status/404"))
        moved = by_link[("page.html", 3)]
        self.assertEqual((moved["marker"], moved["status"], moved["cached"]), ("*", 200, False))
        self.assertEqual(moved["finalUrl"], self.servers.url("/redirect"))
        self.assertNotIn("reason", moved)
        fragment = by_link[("page.html", 2)]
        self.assertEqual((fragment["marker"], fragment["status"], fragment["reason"]),
                         ("!", 200, "fragment"))
        self.assertEqual(fragment["target"], self.servers.url("/page.html"))

        # The second run takes the ok answers from the cache; the broken
        # ones and the page (its fragments) are asked again.
        second = [json.loads(line) for line in self.run_check(*args).stdout.splitlines()]
        cached = {(v["document"], v["line"]): v["cached"] for v in second if "cached" in v}
        self.assertEqual(cached, {("index.html", 2): False, ("index.html", 6): False,
                                  ("index.html", 3): True, ("page.html", 1): True,
                                  ("index.html", 5): False, ("page.html", 2): False,
                                  ("page.html", 3): True})
        self.assertEqual(self.servers.requests("/ok"), 1)
        self.assertEqual(self.servers.requests("/redirect/301/308"), 1)
        self.assertEqual(self.servers.requests("/status/404"), 2)

    def test_a_fragment_beyond_the_part_read_of_a_huge_page_is_not_checked_and_says_so(self):
        url = self.servers.url("/huge") + "#nowhere"
        self.write("index.html", '<a href="%s">' % url)
        note = "index.html (1): %s: fragment not checked: page over 8 MiB" % url
        result = self.run_check("--show-ok", "--format", "json", "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        verdict = json.loads(result.stdout.splitlines()[0])
        self.assertEqual((verdict["marker"], verdict["reason"]),
                         ("*", "fragment not checked: page over 8 MiB"))
        self.assertEqual(result.stderr.decode(), "zarvinek-check: " + note + "\n")
        result = self.run_check("--format", "sarif", "index.html")
        invocation = json.loads(result.stdout)["runs"][0]["invocations"][0]
        self.assertEqual([n["message"]["text"] for n in invocation["toolExecutionNotifications"]],
                         [note])
        result = self.run_check("index.html")
        self.assertEqual((result.stdout, result.stderr.decode()),
                         (b"", "zarvinek-check: " + note + "\n"))

    def test_sarif_log_is_valid_and_carries_the_answer(self):
        self.site()
        result = self.run_check("--follow", "--format", "sarif", "index.html")
        log = json.loads(result.stdout)
        broken = [r["properties"] for r in log["runs"][0]["results"]
                  if r["properties"].get("target", "").startswith("http")]
        self.assertEqual([(p["reason"], p.get("status")) for p in broken], [
            ("HTTP 404 Not Found", 404), ("HTTP 404 Not Found", 404), ("fragment", 200)])
        self.assertTrue(MULTITOOL and os.path.exists(MULTITOOL),
                        "SARIF_MULTITOOL must name the installed validator")
        path = os.path.join(self.root, "report.sarif")
        with open(path, "wb") as f:
            f.write(result.stdout)
        env = dict(os.environ, DOTNET_CLI_TELEMETRY_OPTOUT="1",
                   DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1")
        done = subprocess.run([MULTITOOL, "validate", path, "--output", path + ".out", "--log",
                               "ForceOverwrite"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=env, check=False, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout.decode("utf-8", "replace"))
        with open(path + ".out", encoding="utf-8-sig") as f:
            results = json.load(f)["runs"][0].get("results", [])
        self.assertEqual([r for r in results if r.get("level", "warning") == "error"], [])

    def test_a_cache_that_cannot_be_used_is_named_and_the_status_is_2(self):
        # As for a result file that cannot be written: the answers are lost,
        # so the run is no success, though every link is checked.
        self.write("index.html", '<a href="%s">' % self.servers.url("/ok"))
        for cache, message in [
                ("index.html", "index.html is not a cache of zarvinek-check's answers; it is "
                               "neither used nor written"),
                ("no/dir/answers", "cannot write the cache no/dir/answers: No such file or "
                                   "directory")]:
            result = self.run_check("--cache", cache, "--show-ok", "index.html")
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stderr.decode(), "zarvinek-check: " + message + "\n")
            self.assertIn(b"* index.html (1): ", result.stdout)
        with open(os.path.join(self.root, "index.html"), encoding="utf-8") as f:
            self.assertTrue(f.read().startswith("<a"))

    def test_a_cache_that_is_a_symbolic_link_is_followed_as_the_result_file_is(self):
        self.write("index.html", '<a href="%s">' % self.servers.url("/ok"))
        os.mkdir(os.path.join(self.root, "kept"))
        self.write("kept/old", "")
        for link, target in [("answers", "kept/old"), ("dangling", "kept/new"),
                             ("result.txt", "kept/result.txt")]:
            os.symlink(target, os.path.join(self.root, link))
        result = self.run_check("--cache", "answers", "--show-ok", "-o", "result.txt",
                                "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        result = self.run_check("--cache", "dangling", "index.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        for link, target in [("answers", "kept/old"), ("dangling", "kept/new"),
                             ("result.txt", "kept/result.txt")]:
            self.assertEqual(os.readlink(os.path.join(self.root, link)), target)
        for name in ["kept/old", "kept/new"]:
            with open(os.path.join(self.root, name), "rb") as f:
                self.assertTrue(f.read().startswith(b"zarvinek-check external answers 1\n"))
        with open(os.path.join(self.root, "kept/result.txt"), "rb") as f:
            self.assertTrue(f.read().startswith(b"* index.html (1): "))

    def test_the_cache_is_no_orphan_of_the_run(self):
        os.mkdir(os.path.join(self.root, "site"))
        self.write("site/index.html", '<a href="%s">' % self.servers.url("/ok"))
        self.write("site/left.txt", "")
        for run in range(2):  # the second run meets the cache on disk
            result = self.run_check("--cache", "site/answers", "--orphans", "site",
                                    "site/index.html")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.endswith(b"never met: 1\nsite/left.txt\n"),
                            result.stdout)


class CacheTest(ExternalTestCase):
    def start_check(self, *args):
        return subprocess.Popen([PROGRAM, "--web", "--external"] + list(args), cwd=self.root,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=end_with_parent)

    def wait_for_request(self, path):
        for _ in range(200):
            if self.servers.requests(path) > 0:
                return
            time.sleep(0.05)
        self.fail("no request for " + path)

    def cached_urls(self, cache):
        with open(os.path.join(self.root, cache), encoding="utf-8") as f:
            return sorted(line.split("\t")[2] for line in f if line[0].isdigit())

    def test_two_runs_sharing_a_cache_keep_each_others_answers(self):
        slow, quick = self.servers.url("/slow/1500/a"), self.servers.url("/ok")
        self.write("slow.html", '<a href="%s">' % slow)
        self.write("quick.html", '<a href="%s">' % quick)
        first = self.start_check("--cache", "answers", "slow.html")
        self.wait_for_request("/slow/1500/a")  # it has read the cache by now
        second = self.run_check("--cache", "answers", "quick.html")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(self.cached_urls("answers"), [quick])
        _, errors = first.communicate(timeout=60)
        self.assertEqual(first.returncode, 0, errors)
        self.assertEqual(self.cached_urls("answers"), [quick, slow])

    def test_an_interrupted_check_keeps_the_answers_it_has_and_ends_by_the_signal(self):
        quick = self.servers.url("/ok")
        for number, sent in enumerate((signal.SIGINT, signal.SIGTERM)):
            hanging = "/slow/60000/%d" % number
            self.write("index.html", '<a href="%s"><a href="%s">' % (
                quick, self.servers.url(hanging)))
            self.write("old.txt", "as it was")
            cache = "answers%d" % number
            check = self.start_check("--cache", cache, "-o", "old.txt", "--format", "json",
                                     "--max-per-host", "1", "index.html")
            self.wait_for_request(hanging)  # after the quick one's answer
            check.send_signal(sent)
            out, errors = check.communicate(timeout=10)
            self.assertEqual(check.returncode, -sent, errors)
            self.assertEqual((out, errors), (b"", b""))
            self.assertEqual(self.cached_urls(cache), [quick])
            with open(os.path.join(self.root, "old.txt"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "as it was")


class OptionsTest(ExternalTestCase):
    def test_usage_errors(self):
        self.write("index.html", "")
        cases = [
            (["--max-per-host", "0"],
             "--max-per-host takes a whole number from 1 to 10000, not '0'"),
            (["--max-connections", "lots"],
             "--max-connections takes a whole number from 1 to 10000, not 'lots'"),
            (["--timeout", "0"], "--timeout: '0' is no number of seconds: write one greater "
                                 "than 0 and at most a day, e.g. 20 or 0.5"),
            (["--max-retry-wait", "-1"], "--max-retry-wait: '-1' is no number of seconds: "
                                         "write one from 0 to a day, e.g. 60 or 0.5"),
            (["--cache", "c", "--cache-max-age", "1y"],
             "--cache-max-age: '1y' is no duration: write a whole number and its unit s, m, h, "
             "d or w, e.g. 30s, 10m, 2h, 1d, 1h30m"),
            (["--cache-max-age", "1d"], "--cache-max-age belongs to --cache: add --cache FILE"),
            (["--include-external", "a("], "--include-external: 'a(' is not a pattern: "
                                           "missing ): a("),
            (["--header", "X-Token " + SECRET], "--header: a header is written 'Name: value'"),
            (["--header", SECRET + ": x"], "--header: the header name holds a character that "
                                           "a header name cannot; write 'Name: value'"),
            (["--header", "X-Token: " + SECRET + "\r\nHost: elsewhere"],
             "--header: the value of the header 'X-Token' holds a control character"),
            (["--user-agent", "bot/1\r\nX-Token: " + SECRET],
             "--user-agent: the value of the header 'User-Agent' holds a control character"),
            (["--dump"], "--external cannot be used with --dump: --dump checks nothing"),
            (["--header", "X-Token: " + SECRET],
             "--header needs --header-host REGEX, the hosts that may receive the headers"),
            (["--header-host", "api"],
             "--header-host belongs to --header: add --header 'NAME: VALUE'"),
            (["--header", "X-Token: " + SECRET, "--header-host", "a("],
             "--header-host: 'a(' is not a pattern: missing ): a("),
            (["--accept", "200..299,4xx"], "--accept: '4xx' is no status code (100 to 999) nor "
                                           "range of them (FROM..TO, e.g. 200..299)"),
        ]
        for args, message in cases:
            result = self.run_check(*(args + ["index.html"]))
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(("zarvinek-check: " + message).encode(), result.stderr, args)
            self.assertNotIn(b"s3cr3t", result.stderr)
        for args, message in [
                (["--external"], "--external belongs to web mode: add --web"),
                (["--web", "--cache", "c"], "--cache belongs to --external: add --external"),
                (["--web", "--accept", "403"], "--accept belongs to --external: add --external"),
                (["--web", "--exclude-private"],
                 "--exclude-private belongs to --external: add --external")]:
            result = subprocess.run([PROGRAM] + args + ["index.html"], cwd=self.root,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(("zarvinek-check: " + message).encode(), result.stderr, args)


class ProgressTest(ExternalTestCase):
    def test_status_line_shows_the_external_urls(self):
        links = "".join('<a href="%s">' % self.servers.url("/slow/100/%d" % i)
                        for i in range(40))
        self.write("index.html", links)
        shown, status, _ = run_on_terminal(
            [PROGRAM, "--web", "--external", "--max-per-host", "2", "index.html"], self.root)
        self.assertEqual(status, 0)
        drawings = re.findall(
            rb"zarvinek-check: external (\d+)/40 URLs, (\d+) in flight, (\d+) failed", shown)
        self.assertTrue(drawings, shown)
        for done, in_flight, failed in drawings:
            self.assertLessEqual(int(in_flight), 2)
            self.assertEqual(failed, b"0")
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)


if __name__ == "__main__":
    suite = sys.argv.pop(1) if len(sys.argv) > 1 else None
    unittest.main(defaultTest=suite)
