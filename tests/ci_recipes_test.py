"""The CI recipes of the README run as their services would run them: each
command of the GitHub Actions job and of the GitLab CI job, read from the
README's YAML, on a small site with a broken link, with the build's
zarvinek-check on the PATH. The steps that install the package or use an
action of GitHub's are left out; what they would upload is checked instead:
the annotations, the step summary, the SARIF log and the JUnit XML.

Usage: ci_recipes_test.py README PROGRAM"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import yaml  # python3-yaml

README, PROGRAM = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))


def recipes():
    """The YAML blocks of the README's CI recipes, by the job's name."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("### CI recipes"):]
    section = section[:section.index("\n## ")]
    blocks = [yaml.safe_load(b) for b in re.findall(r"```yaml\n(.*?)```", section, re.S)]
    return blocks


def installs(command):
    return "apt-get" in command


class RecipeTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="zarvinek-recipe-")
        self.root = self._dir.name
        os.makedirs(os.path.join(self.root, "public/docs"))
        with open(os.path.join(self.root, "public/index.html"), "w") as f:
            f.write('<a href="docs/">docs</a>\n<a href="docs/gone.html">gone</a>\n')
        with open(os.path.join(self.root, "public/docs/index.html"), "w") as f:
            f.write('<a href="../index.html#nowhere">back</a>\n')
        self.env = dict(os.environ, LC_ALL="C",
                        PATH=os.path.dirname(os.path.realpath(PROGRAM)) + ":" + os.environ["PATH"])
        self.env.pop("LANGUAGE", None)

    def tearDown(self):
        self._dir.cleanup()

    def sh(self, command):
        return subprocess.run(["bash", "-eo", "pipefail", "-c", command], cwd=self.root,
                              env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=False)

    def valid_junit(self):
        result = subprocess.run(["xmllint", "--noout", "--schema",
                                 os.path.join(HERE, "junit.xsd"),
                                 os.path.join(self.root, "links.xml")],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_github_actions(self):
        (github,) = [r for r in recipes() if "jobs" in r]
        summary = os.path.join(self.root, "step-summary.md")
        self.env["GITHUB_STEP_SUMMARY"] = summary
        failed = False
        log = b""
        for step in github["jobs"]["links"]["steps"]:
            if "run" not in step or installs(step["run"]) or "make site" in step["run"]:
                continue
            if failed and "always()" not in step.get("if", ""):
                continue
            result = self.sh(step["run"])
            log += result.stdout
            failed = failed or result.returncode != 0
            self.assertIn(result.returncode, (0, 1), result.stderr)
        self.assertTrue(failed, "a broken link must fail the job")
        self.assertIn(b"::error file=public/index.html,line=2,col=10,endColumn=24,title=Broken link::",
                      log)
        self.assertIn(b"::warning file=public/docs/index.html,line=1,col=10,endColumn=31,"
                      b"title=Broken fragment::", log)
        with open(summary, encoding="utf-8") as f:
            self.assertIn("## Link check: 2 broken links", f.read())
        with open(os.path.join(self.root, "links.sarif"), encoding="utf-8") as f:
            results = json.load(f)["runs"][0]["results"]
        self.assertEqual(len(results), 2)
        self.valid_junit()

    def test_gitlab_ci(self):
        (gitlab,) = [r for r in recipes() if "links" in r and "script" in r["links"]]
        job = gitlab["links"]
        results = [self.sh(command) for command in job["script"] if not installs(command)]
        self.assertEqual([r.returncode for r in results], [1], [r.stderr for r in results])
        for path in job["artifacts"]["paths"] + [job["artifacts"]["reports"]["junit"]]:
            self.assertTrue(os.path.getsize(os.path.join(self.root, path)) > 0, path)
        self.valid_junit()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
